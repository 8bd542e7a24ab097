#include "platform/ui/FieldEditor.h"

#include "platform/core/Italian.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/NumericKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>

namespace ui {

namespace {

bool IsTextField(const db::Field &field)
{
    return field.DataType() == db::FieldType::String || field.DataType() == db::FieldType::FixedString;
}

bool IsDecimalField(const db::Field &field)
{
    return field.DataType() == db::FieldType::Float || field.DataType() == db::FieldType::Currency;
}

bool AcceptsCharacter(const db::Field &field, QChar c)
{
    if (!field.IsNumeric()) return true;
    if (c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-')) return true;
    // Thousands dots are allowed too: an edit format may group the digits. A whole-number field
    // takes the comma as well, so that "2,5" is refused with its message when it is written
    // rather than silently typed as 25.
    return c == QLatin1Char(',') || c == QLatin1Char('.');
}

} // namespace

void PrepareFieldEditor(QLineEdit &edit, const db::Field &field)
{
    edit.setAlignment((field.IsNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    edit.setMaxLength(IsTextField(field) && field.Size() > 0 ? field.Size() : 32767);
    const QString mask = InputMaskOf(field.EditMask());
    if (edit.inputMask() != mask) edit.setInputMask(mask);
}

bool HandleFieldKey(QLineEdit &edit, const db::Field &field, QKeyEvent &event)
{
    if (!field.IsNumeric()) return false;
    if (IsKeypadDecimal(event)) {
        if (IsDecimalField(field))
            edit.insert(ItalianLocale().decimalPoint());
        else
            QApplication::beep();
        event.accept();
        return true;
    }
    const QString typed = event.text();
    if (typed.size() == 1 && typed.at(0).isPrint() && !AcceptsCharacter(field, typed.at(0))) {
        QApplication::beep();
        event.accept();
        return true;
    }
    return false;
}

void StoreFieldText(db::Field &field, const QString &text)
{
    // A masked editor left blank still reads as its separators ("." or "//").
    const bool onlySeparators =
        !field.EditMask().isEmpty() &&
        std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
    if (text.trimmed().isEmpty() || onlySeparators)
        field.Clear();
    else
        field.SetAsString(text);
}

db::Error RefusalNamed(const std::exception &error, const db::Field &field, const QString &caption)
{
    const auto *dbError = dynamic_cast<const db::Error *>(&error);
    QString text = dbError != nullptr ? dbError->Message() : QString::fromUtf8(error.what());
    if (caption.isEmpty() || (dbError != nullptr && dbError->Fault() == db::ServerFault::Required))
        return dbError != nullptr ? *dbError : db::Error(text);
    const QString named = QLatin1Char('\'') + caption + QLatin1Char('\'');
    text.replace(QLatin1Char('\'') + field.DisplayLabel() + QLatin1Char('\''), named);
    text.replace(QLatin1Char('\'') + field.FieldName() + QLatin1Char('\''), named);
    // Only a refusal of the value itself ("'1,2,3' non è un valore numerico valido") lacks the
    // field's name; a rule's own message is the system's text and stays as it is.
    if (!text.contains(caption) && text.startsWith(QLatin1Char('\'')))
        text = caption + QStringLiteral(": ") + text;
    return db::Error(text, dbError != nullptr ? dbError->Fault() : db::ServerFault::None,
                     dbError != nullptr ? dbError->FieldName() : QString());
}

QString InputMaskOf(const QString &editMask)
{
    if (editMask.isEmpty()) return QString();
    const QStringList sections = editMask.split(QLatin1Char(';'));
    const QString mask = sections.at(0);
    const QChar blank =
        sections.size() > 2 && !sections.at(2).isEmpty() ? sections.at(2).at(0) : QLatin1Char('_');
    QString result;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        switch (c.unicode()) {
        case '!': // leading blanks trimmed: Qt trims blanks from text() anyway
            break;
        case '\\':
            if (i + 1 < mask.size()) result += QLatin1Char('\\') + mask.at(++i);
            break;
        // The old notation marks required digits with '0' and optional ones with '9'; Qt the
        // other way round.
        case '0':
            result += QLatin1Char('9');
            break;
        case '9':
            result += QLatin1Char('0');
            break;
        case 'L':
            result += QLatin1Char('A');
            break;
        case 'l':
            result += QLatin1Char('a');
            break;
        case 'A':
            result += QLatin1Char('N');
            break;
        case 'a':
            result += QLatin1Char('n');
            break;
        case 'C':
            result += QLatin1Char('X');
            break;
        case 'c':
            result += QLatin1Char('x');
            break;
        case '#':
            result += QLatin1Char('#');
            break;
        case '>':
        case '<':
            result += c;
            break;
        case '_':
            result += QLatin1Char(' ');
            break;
        case ':':
            // The old notation's time separator: the program writes times as "08.30".
            result += QLatin1Char('.');
            break;
        default:
            // A literal; Qt reads letters and digits as mask characters unless escaped.
            if (c.isLetterOrNumber()) result += QLatin1Char('\\');
            result += c;
            break;
        }
    }
    // "<>" (case off) reads as "<" then ">" in Qt; the old notation means neither.
    result.replace(QLatin1String("<>"), QLatin1String("!"));
    return result + QLatin1Char(';') + blank;
}

} // namespace ui
