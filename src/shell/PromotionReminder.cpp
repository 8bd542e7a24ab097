/*
 * Finds the promotion to propose on a given day, words the question and stores that it was asked.
 * Find first clears the mark on promotions about to end, in a committed transaction, then runs the
 * day's query, whose text and parameters both depend on whether it is Monday. MarkReminded sets
 * the mark that makes Find return nothing for that promotion.
 */
#include "shell/PromotionReminder.h"

#include "platform/core/YesNo.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QDateTime>

namespace shell {

namespace {

// The dates are kept as timestamps at midnight.
QDateTime Midnight(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

} // namespace

QStringList ReminderSql(const QDate &today)
{
    QStringList sql{QStringLiteral("select * from calendari"),
                    QStringLiteral("where inizio=:Giorno or fine=:GiornoPrima")};
    // On a Monday the full condition matches a start on Monday or Sunday and an end on Sunday or
    // Saturday.
    if (today.dayOfWeek() == Qt::Monday)
        sql << QStringLiteral("or inizio=:GiornoPrima or fine=:DueGiorniPrima");
    return sql;
}

QString ReminderQuestion(const QDate &today, const PromotionToRemind &promotion)
{
    const QString start = today > promotion.fine ? QStringLiteral("Terminata promozione ")
                                                 : QStringLiteral("Inizio promozione ");
    return start + promotion.promozione + QStringLiteral(". Effettuo la manutenzione ora?");
}

void PromotionReminder::InOwnTransaction(const std::function<void()> &work)
{
    db::Transaction transaction(m_connection);
    work();
    // Reached only when work returns; an exception leaves without committing.
    transaction.Commit();
}

std::optional<PromotionToRemind> PromotionReminder::Find(const QDate &today)
{
    InOwnTransaction([&] {
        // Both bounds are strict: on the 10th the limit is the 14th, so ends on the 11th, 12th and
        // 13th match. A promotion reminded at its start can thus be proposed again at its end.
        m_connection.ExecSQL(
            QStringLiteral("update calendari\nset avviso='N'\nwhere fine<:limite and fine>:oggi"),
            {Midnight(today.addDays(4)), Midnight(today)});
    });

    db::Query query(&m_connection);
    query.SetSQL(ReminderSql(today));
    query.ParamByName(QStringLiteral("Giorno")).SetAsDateTime(Midnight(today));
    query.ParamByName(QStringLiteral("GiornoPrima")).SetAsDateTime(Midnight(today.addDays(-1)));
    // Bound only on Mondays, when ReminderSql puts the parameter in the text.
    if (today.dayOfWeek() == Qt::Monday)
        query.ParamByName(QStringLiteral("DueGiorniPrima")).SetAsDateTime(Midnight(today.addDays(-2)));
    query.Open();
    if (query.IsEmpty()) return std::nullopt;
    const int codPer = query.FieldByName(QStringLiteral("Cod_Per")).AsInteger();
    if (codPer <= 0 || query.FieldByName(QStringLiteral("Avviso")).IsYes()) return std::nullopt;
    PromotionToRemind promotion;
    promotion.codPer = codPer;
    promotion.promozione = query.FieldByName(QStringLiteral("Promozione")).AsString();
    promotion.fine = query.FieldByName(QStringLiteral("Fine")).AsDate();
    return promotion;
}

void PromotionReminder::MarkReminded(int codPer)
{
    InOwnTransaction([&] {
        m_connection.ExecSQL(QStringLiteral("update calendari set avviso=? where cod_per=?"),
                             {YesNo(true), codPer});
    });
}

} // namespace shell
