// The keys the program finds one row by stay unique in the database, on a new company and on the
// company in use: each under a primary or unique key of exactly its columns, with its index
// active, and a key filled by a trigger with that trigger active. A later change of a table that
// drops one of them fails here.

#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "support/AziendaInUso.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"

#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct Chiave {
    const char *tabella;
    const char *colonne; // in any order
    const char *trigger; // the trigger that fills the key's columns, if any
};

// An article code of each kind, a lot of an article, a number of a document's series and year,
// and the keys the counters give.
const Chiave kChiavi[] = {
    {"LISTFOR", "EANUNIVOCO", "LISTFOR_EAN_UNIVOCO"},
    {"LISTFOR", "PLUUNIVOCO", "LISTFOR_PLU_UNIVOCO"},
    {"LISTFOR", "IDFORUNIVOCO CODFORUNIVOCO", "LISTFOR_FORNITORE_UNIVOCO"},
    {"LOTTI", "NUMEROLOTTO CODICEARTICOLO", nullptr},
    {"NUMERIDOCUMENTO", "DOCUMENTO SERIE ANNO NUMERO", nullptr},
    {"ARTICOLI", "COD_ART", nullptr},
    {"LISTFOR", "COD_ALT", nullptr},
    {"REGISTRO", "PROTOCOLLO", nullptr},
    {"FATTURE", "SERIEPRIMA", nullptr},
    {"PRIMANOTA", "SERIEPRIMA", nullptr},
    {"PROGRESSIVI", "TIPO", nullptr},
    {"MODELLI", "CODICE", nullptr},
};

QString Ordinate(QStringList colonne)
{
    colonne.sort();
    return colonne.join(QLatin1Char(' '));
}

// Each table's primary and unique keys with an active index: "TABLE: COLUMN COLUMN".
QStringList ChiaviDelloSchema(db::Database &database)
{
    QSqlQuery q = database.Run(QStringLiteral(
        "SELECT TRIM(rc.RDB$RELATION_NAME), TRIM(rc.RDB$CONSTRAINT_NAME), TRIM(s.RDB$FIELD_NAME) "
        "FROM RDB$RELATION_CONSTRAINTS rc "
        "JOIN RDB$INDICES i ON i.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
        "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
        "WHERE rc.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE') AND COALESCE(i.RDB$INDEX_INACTIVE, 0) = 0 "
        "ORDER BY 1, 2"));
    QMap<QString, QStringList> colonne;
    QMap<QString, QString> tabelle;
    while (q.next()) {
        colonne[q.value(1).toString()] << q.value(2).toString().toUpper();
        tabelle[q.value(1).toString()] = q.value(0).toString().toUpper();
    }
    QStringList chiavi;
    for (auto it = colonne.cbegin(); it != colonne.cend(); ++it)
        chiavi << tabelle.value(it.key()) + QStringLiteral(": ") + Ordinate(it.value());
    return chiavi;
}

void ControllaChiavi(db::Database &database)
{
    const QStringList chiavi = ChiaviDelloSchema(database);
    for (const Chiave &c : kChiavi) {
        const QString attesa = QLatin1String(c.tabella) + QStringLiteral(": ") +
                               Ordinate(QString::fromLatin1(c.colonne).split(QLatin1Char(' ')));
        EXPECT_TRUE(chiavi.contains(attesa)) << attesa.toStdString();
        if (c.trigger == nullptr) continue;
        EXPECT_EQ(database
                      .SelectValue(
                          QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ? AND "
                                         "RDB$RELATION_NAME = ? AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0"),
                          {QLatin1String(c.trigger), QLatin1String(c.tabella)})
                      .toInt(),
                  1)
            << c.trigger;
    }
}

class ChiaviUniche : public test::DataFolderTest {};

TEST_F(ChiaviUniche, ANewCompanyKeepsEveryKeyUnique)
{
    test::Company company = test::MakeCompany(CompanySchemaScripts());
    ControllaChiavi(*company.varnetica);
}

TEST_F(ChiaviUniche, TheCompanyInUseKeepsEveryKeyUnique)
{
    test::CreaAziendaInUso(db::DataFolder());
    db::Database varnetica(QStringLiteral("Varnetica"));
    varnetica.SetAlias(db::AliasRegistry::Load().Find(QStringLiteral("Varnetica")));
    varnetica.Open();
    ControllaChiavi(varnetica);
    // Its registered documents numbered by their counters hold their numbers.
    EXPECT_GT(varnetica.SelectValue(QStringLiteral("SELECT COUNT(*) FROM NUMERIDOCUMENTO")).toInt(), 0);
}

} // namespace
