// Columns the program copies whole from one table into another: a registered document loaded
// into the workstation's working tables and registered back, the journal's working copies, the
// price list being maintained, credits returned to their due dates. The target must hold every
// text the source can, so that a column narrowed or widened on one side only is caught here
// rather than by a user whose value no longer fits. Copies that take what fits (the header's
// copy of the customer's texts, the lists' and reports' calculated columns) or that refuse a
// value naming its row and field (codes read from outside files) are not listed.

#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "support/DataFolder.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

#include <climits>

namespace {

// The widths of a store's text columns: table -> column -> characters (INT_MAX for text without
// a limit). Upper-case names; other types are left out.
using Widths = QHash<QString, QHash<QString, int>>;

Widths FirebirdWidths(db::Database &database)
{
    Widths widths;
    QSqlQuery q = database.Run(QStringLiteral(
        "SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
        "F.RDB$FIELD_SUB_TYPE, F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF "
        "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME WHERE R.RDB$SYSTEM_FLAG = 0"));
    constexpr int kText = 14, kVarying = 37, kBlob = 261;
    while (q.next()) {
        const int type = q.value(2).toInt();
        if (type == kText || type == kVarying)
            widths[q.value(0).toString()][q.value(1).toString()] = q.value(4).toInt();
        else if (type == kBlob && q.value(3).toInt() == 1)
            widths[q.value(0).toString()][q.value(1).toString()] = INT_MAX;
    }
    return widths;
}

Widths SqliteWidths(db::Database &database)
{
    Widths widths;
    static const QRegularExpression text(
        QStringLiteral(R"(^\s*(?:VAR)?CHAR\w*\s*(?:\(\s*(\d+)\s*\))?|^\s*TEXT)"),
        QRegularExpression::CaseInsensitiveOption);
    QSqlQuery tables = database.Run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        QSqlQuery columns = database.Run(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
        while (columns.next()) {
            const QRegularExpressionMatch m = text.match(columns.value(2).toString());
            if (!m.hasMatch()) continue;
            widths[table.toUpper()][columns.value(1).toString().toUpper()] =
                m.captured(1).isEmpty() ? INT_MAX : m.captured(1).toInt();
        }
    }
    return widths;
}

// "store TABLE.COLUMN", or "store TABLE.*" for every text column the two tables share by name.
struct Copy {
    const char *from;
    const char *to;
    bool back; // the value also comes back the other way
};

const Copy kCopies[] = {
    // A registered document recalled into the working tables, and registered again.
    {"company FATTURE.*", "local DOCINT.*", true},
    {"company FATTURE.TIPODOC", "local DOCINT.TIPO", true},
    {"company FATTURE.LETTERAVETTURA", "local DOCINT.VETTURA", true},
    {"company REGISTRO.DIVISA", "local DOCINT.DIVISA", true},
    {"company PRIMANOTA.DESCRIZIONE", "local DOCINT.DESCRIZIONEMOVIMENTO", true},
    {"company MAGAZZINO.*", "local DOCMOV.*", true},
    {"company MAGAZZINO.RIGOLIBERO", "local DOCMOV.DESCRIZIONE", true},
    {"company ARTICOLI.ID_ART", "local DOCMOV.INTERNO", false},
    {"company LISTFOR.ID_FOR", "local DOCMOV.PRODOTTO", false},
    {"company DETTAGLI.*", "local DOCDET.*", true},
    // The journal's working copies of a registration.
    {"company PRIMANOTA.*", "local CONPRI.*", true},
    {"company FATTURE.*", "local CONFAT.*", true},
    {"company SCADENZE.*", "local CONSCA.*", true},
    // The sale price list being maintained.
    {"company LISTCLI.*", "local LISTINO.*", true},
    // A job site's hours, and the worker's name beside them.
    {"company PRESENZE.*", "local PRESMOV.*", true},
    {"company PERSONALE.NOMINATIVO", "local PRESMOV.NOMINATIVO", false},
    // Credits used by a document go back to their due dates when it is recalled.
    {"company CREDITIUSATI.*", "company SCADENZE.*", true},
    // A journal model's description, the school class written to the customer.
    {"company MODPRIMA.DES_SCHEMA", "company DETTPRIMA.DESCRIZIONE", false},
    {"company ISTITUTI.COD_IST", "company CLIENTI.COD_IST", false},
};

struct Column {
    QString store, table, column;
};

Column Parse(const char *text)
{
    const QStringList parts = QString::fromLatin1(text).split(QRegularExpression(QStringLiteral("[ .]")));
    return {parts.at(0), parts.at(1), parts.at(2)};
}

class CopyWidthTest : public test::DataFolderTest {};

TEST_F(CopyWidthTest, EveryWholeCopyFitsItsTarget)
{
    QHash<QString, Widths> stores;
    for (const auto &[store, alias, firebird] :
         {std::tuple{"company", "Varnetica", true}, std::tuple{"local", "Local", false}}) {
        db::Database database(QStringLiteral("Prova"));
        database.SetAlias(db::AliasRegistry::Load().Find(QLatin1String(alias)));
        db::EnsureDatabase(database, firebird ? CompanySchemaScripts() : LocalSchemaScripts());
        stores.insert(QLatin1String(store), firebird ? FirebirdWidths(database) : SqliteWidths(database));
    }

    QStringList faults;
    const auto check = [&](const Column &from, const Column &to) {
        const QHash<QString, int> &source = stores[from.store][from.table];
        const QHash<QString, int> &target = stores[to.store][to.table];
        QList<std::pair<QString, QString>> pairs;
        if (from.column == QLatin1String("*")) {
            for (auto c = source.begin(); c != source.end(); ++c)
                if (target.contains(c.key())) pairs.append({c.key(), c.key()});
        } else if (source.contains(from.column) && target.contains(to.column)) {
            pairs.append({from.column, to.column});
        }
        if (pairs.isEmpty())
            faults << QStringLiteral("%1.%2 -> %3.%4: no text column")
                          .arg(from.table, from.column, to.table, to.column);
        for (const auto &[a, b] : pairs)
            if (source.value(a) > target.value(b))
                faults << QStringLiteral("%1.%2 (%3) -> %4.%5 (%6)")
                              .arg(from.table, a)
                              .arg(source.value(a))
                              .arg(to.table, b)
                              .arg(target.value(b));
    };
    for (const Copy &copy : kCopies) {
        check(Parse(copy.from), Parse(copy.to));
        if (copy.back) check(Parse(copy.to), Parse(copy.from));
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
