// The date box of the Attrib tab. A date box left to itself turns a day the month lacks into
// the month's last day as the other fields are typed (29 February typed in 2021 becomes the
// 28th, and stays the 28th when 2020 is typed after it), so a run would set a date nobody
// asked for. This box keeps what is typed as typed: a real date is taken as its fields say; a
// date that does not exist is refused when the box is left (or Enter pressed), the box goes
// back to the date it held before the typing, and its tooltip says why.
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

    // Why `text` is refused, when it is a whole date that does not exist; empty otherwise.
    QString refusal(const QString& text) const;

protected:
    QDateTime dateTimeFromText(const QString& text) const override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The day, month and year that the fields of `text` hold once the year is whole, and where
    // each field stands (in the order of the format); none when the text is not (yet) a whole
    // date in the box's format, or the format shows other fields.
    struct Fields {
        int year = 0;
        int month = 0;
        int day = 0;
        std::array<int, 3> start{};
        std::array<int, 3> length{};
    };
    std::optional<Fields> fields(const QString& text) const;
    // After the box has read its text (`before`, the date then `dateBefore`): a text it took
    // settles the date when the editing is `finished`; a refused text it put a date back over
    // gives way to the settled date, and the tooltip says why.
    void afterReading(const QString& before, QDate dateBefore, bool finished);
    void tell(const QString& reason);

    // The date before the typing: what a refused text gives way to (the box alone would keep
    // the last date that a part of the typing formed, 2 February on the way to the 29th).
    QDate settled_;
    QString restingTip_;
    bool telling_ = false;
};

}  // namespace mainwindow
