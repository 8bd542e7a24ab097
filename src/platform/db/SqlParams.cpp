/*
 * Turns named SQL parameters into positional ones in a single left-to-right scan. Quoted text and
 * comments are jumped over whole, so a colon or question mark inside them is not taken for a
 * parameter. Text reaches the output in stretches, when a named placeholder is met and once more
 * at the end, while the list of names grows in step with the marks.
 */
#include "platform/db/SqlParams.h"

namespace db::detail {

namespace {

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Index of the last character of the quoted text starting at start (a doubled quote stays
// inside), or the last index of the text when it is not closed.
qsizetype QuoteEnd(const QString &sql, qsizetype start)
{
    const QChar quote = sql.at(start);
    qsizetype i = start + 1;
    while (i < sql.size()) {
        if (sql.at(i) == quote) {
            if (i + 1 < sql.size() && sql.at(i + 1) == quote) {
                i += 2;
                continue;
            }
            return i;
        }
        ++i;
    }
    return sql.size() - 1;
}

} // namespace

PositionalSql ToPositional(const QString &sql)
{
    PositionalSql result;
    QString &out = result.sql;
    out.reserve(sql.size());
    const qsizetype length = sql.size();
    qsizetype copied = 0; // text before this index is already in out
    auto copyUntil = [&](qsizetype end) {
        out += QStringView(sql).mid(copied, end - copied);
        copied = end;
    };
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < length ? sql.at(i + 1) : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Like the branches below, this leaves i on the last character consumed, because the
            // loop's own increment steps past it.
            i = QuoteEnd(sql, i);
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? length - 1 : end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? length - 1 : end + 1;
        } else if (c == QLatin1Char('?')) {
            result.names << QString();
        } else if (c == QLatin1Char(':') && (next.isLetter() || next == QLatin1Char('_')) &&
                   (i == 0 || !(IsNameChar(sql.at(i - 1)) || sql.at(i - 1) == QLatin1Char(':')))) {
            qsizetype end = i + 1;
            while (end < length && IsNameChar(sql.at(end)))
                ++end;
            copyUntil(i);
            out += QLatin1Char('?');
            result.names << sql.mid(i + 1, end - i - 1);
            // For "a=:id," the colon is at 2 and end is 5: the name is the 2 characters from 3,
            // copying resumes at 5, and i becomes 4 so that the comma is scanned next.
            copied = end;
            i = end - 1;
        }
    }
    copyUntil(length);
    return result;
}

} // namespace db::detail
