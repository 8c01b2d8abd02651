// The date box of the Attrib tab. A date box left to itself reads every key against the date it
// holds: a day the month lacks is dropped or clipped, a digit too many spills into the next
// field, a separator typed after a field that filled itself skips the next one, and a year it
// cannot hold keeps the old year - so a run would set a date nobody typed. This box takes the
// typing itself: the keys fill the fields of its format as a person types them (a separator
// moves on, and is passed over when the field already moved on by itself), and only when the
// typing ends (Tab past the last field, Enter, the focus leaving) is the typed date read. A
// real date the box can hold is taken as its fields say; any other is refused there, the box
// keeps the date it held before the typing, and its tooltip says why.
#pragma once

#include <QDate>
#include <QDateEdit>
#include <QString>

#include <array>
#include <optional>

namespace mainwindow {

class DateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit DateBox(QDate date, QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;

    // Why `text` is refused, when it is a whole date in the box's format that is no date the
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
    // The box's format as three fields (day, month, year in any order) between literal texts.
    struct Layout {
        std::array<QChar, 3> letter{};   // 'd', 'M' or 'y'
        std::array<bool, 3> named{};     // a month written as a name
        std::array<QString, 4> literal;  // before, between and after the fields
    };
    std::optional<Layout> layout() const;
    // The texts of the three fields in `text`, read by the layout; none when it does not fit.
    std::optional<std::array<QString, 3>> split(const Layout& layout, const QString& text) const;
    // The date that fields typed as `parts` say, or why there is none the box can hold.
    struct Reading {
        QDate date;
        QString reason;
    };
    Reading read(const Layout& layout, const std::array<QString, 3>& parts) const;

    // The typing under way: what each field holds, the field being typed, and whether it is
    // still to be typed over (selected).
    struct Typing {
        Layout layout;
        std::array<QString, 3> parts;
        int field = 0;
        bool fresh = true;
    };
    bool startTyping();
    bool typeCharacter(QChar typed);
    void moveTo(int field);
    void showTyping();
    // Ends the typing: the typed date taken, or refused with the reason. False when refused.
    bool endTyping();
    void refuse(const QString& reason);
    void tell(const QString& reason);

    std::optional<Typing> typing_;
    QString restingTip_;
    bool telling_ = false;
};

}  // namespace mainwindow
