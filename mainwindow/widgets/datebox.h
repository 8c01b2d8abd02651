// The date and time boxes of the Attrib tab. A date or time box left to itself reads every key
// against the value it holds: a day the month lacks is dropped or clipped, a digit too many
// spills into the next field, a separator typed after a field that filled itself skips the
// next one, an hour or a year it cannot hold keeps the old one - so a run would set a date or
// time nobody typed. These boxes take the typing themselves: the keys fill the fields of the
// format as a person types them (a separator moves on, and is passed over when the field
// already moved on by itself; a month or AM/PM is typed by its letters, in any case), and only
// when the typing ends (Tab past the last field, Enter, the focus leaving) is the typed value
// read. A real value the box can hold is taken as its fields say; any other is refused there,
// the box keeps what it held before the typing, and its tooltip says why.
#pragma once

#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>
#include <QTimeEdit>

#include <array>
#include <optional>
#include <vector>

class QKeyEvent;
class QLineEdit;

namespace mainwindow {

// The fields of a date or time format and the typing into them, apart from any widget.
class TypedFields {
public:
    static constexpr std::size_t kMaxFields = 4;
    // The format as fields (d, M, y, H, h, m, s, or a for AM/PM, in any order) between
    // literal texts.
    struct Layout {
        int count = 0;
        std::array<QChar, kMaxFields> letter{};
        std::array<bool, kMaxFields> named{};         // a month or AM/PM written as a word
        std::array<QString, kMaxFields + 1> literal;  // before, between and after the fields
        bool hasDate() const;
        bool hasTime() const;
    };
    using Parts = std::array<QString, kMaxFields>;
    // What typed fields say: a date and/or time, or why there is none the box can hold.
    struct Reading {
        QDate date;
        QTime time;
        QString reason;
        bool ok() const { return reason.isEmpty(); }
    };

    // A format this typing serves; none for one with a field it does not type (weekday names,
    // short years, milliseconds, time zones).
    static std::optional<Layout> layoutOf(const QString& format);
    // The texts of the fields in `text`, read by the layout; none when it does not fit.
    static std::optional<Parts> split(const Layout& layout, const QLocale& locale,
                                      const QString& text);
    static Reading read(const Layout& layout, const QLocale& locale, const Parts& parts,
                        QDate minimum, QDate maximum);
    // The sentence a box shows when it refuses: the reason and what it keeps, ending in one
    // full stop however the kept value ends.
    static QString refusalSentence(const Layout& layout, const QString& reason,
                                   const QString& kept);

    // The typing under way: what each field holds, the field being typed, and whether it is
    // still to be typed over (selected).
    struct Typing {
        Layout layout;
        Parts parts;
        int field = 0;
        bool fresh = true;
    };
    // Types one character into `typing`; false when the character has no place there.
    static bool type(Typing& typing, const QLocale& locale, QChar typed);
    // The text the typing shows, and where the field being typed starts in it.
    static QString shown(const Typing& typing, int* fieldStart);
};

// The glue between the typing and a date or a time box.
template <class Edit>
class TypedBox : public Edit {
public:
    template <class Value>
    TypedBox(Value value, QWidget* parent) : Edit(value, parent) {
        watch();
    }

    QValidator::State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;

    // Why `text` is refused, when it is a whole value in the box's format that is none the
    // box can hold; empty otherwise.
    QString refusal(const QString& text) const;

protected:
    QDateTime dateTimeFromText(const QString& text) const override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch();
    std::optional<TypedFields::Reading> readText(const QString& text) const;
    bool startTyping();
    void moveTo(int field);
    void showTyping();
    // Ends the typing: the typed value taken, or refused with the reason. False when refused.
    bool endTyping();
    void take(const TypedFields::Reading& reading);
    void showHeld();
    void refuse(const TypedFields::Layout& layout, const QString& reason);
    void tell(const QString& reason);

    std::optional<TypedFields::Typing> typing_;
    QString restingTip_;
    bool telling_ = false;
    // What the box held when its reason was told.
    QDateTime heldWhenTold_;
};

extern template class TypedBox<QDateEdit>;
extern template class TypedBox<QTimeEdit>;

class DateBox : public TypedBox<QDateEdit> {
    Q_OBJECT
public:
    explicit DateBox(QDate date, QWidget* parent = nullptr) : TypedBox(date, parent) {}
};

class TimeBox : public TypedBox<QTimeEdit> {
    Q_OBJECT
public:
    explicit TimeBox(QTime time, QWidget* parent = nullptr) : TypedBox(time, parent) {}
};

}  // namespace mainwindow
