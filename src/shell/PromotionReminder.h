#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace db {
class Database;
}

// The promotion reminder of the main window: when the settings ask for it, a promotion that
// starts today or ended yesterday (on Mondays also one that started on Sunday or ended on
// Saturday) is proposed for the maintenance of its labels.
namespace shell {

// The lines of the day's query; on Mondays it also looks at the weekend.
QStringList ReminderSql(const QDate &today);

struct PromotionToRemind {
    int codPer = 0;
    QString promozione;
    QDate fine;
};

// "Terminata promozione <name>. Effettuo la manutenzione ora?" once the promotion has ended,
// "Inizio promozione <name>. ..." otherwise.
QString ReminderQuestion(const QDate &today, const PromotionToRemind &promotion);

// The reminder's reads and writes. The writes run in short transactions of their own on the
// given connection (the settings connection), so that they never join an editing form's
// pending transaction on the main connection.
class PromotionReminder {
public:
    explicit PromotionReminder(db::Database &connection) : m_connection(connection) {}

    // Marks the promotions that end in the next three days as not yet reminded, then reads the
    // first promotion of the day's query; returns it when it is a promotion (Cod_Per > 0) that
    // was not reminded yet.
    std::optional<PromotionToRemind> Find(const QDate &today);
    // Records that the promotion was reminded (Avviso "S").
    void MarkReminded(int codPer);

private:
    void InOwnTransaction(const std::function<void()> &work);
    db::Database &m_connection;
};

} // namespace shell
