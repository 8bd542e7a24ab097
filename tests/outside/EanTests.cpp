// The "Ean" track: a supplier's EAN codes moved to, or added to, the articles of its codes.

#include "ImportaFixture.h"

#include "outside/Aggiornamento.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/io/DbfWriter.h"
#include "platform/io/TabellaFileScrittura.h"
#include "platform/ui/Dialogs.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

using outside::Esito;

class EanTest : public test::ImportaTest {
protected:
    void SetUp() override
    {
        ImportaTest::SetUp();
        // An EAN of article 2 that the till sells at its own price.
        Exec(QStringLiteral("INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE, PERIFERICA, INPOS, "
                            "PREZZOPOS) VALUES (40, 2, '8001234567893', 'EAN', 'POS', 'S', 3.5)"));
    }
    Esito Importa(const QString &percorso)
    {
        return outside::FormatoEan(Opzioni(percorso, QStringLiteral("Ean")), m_interazione);
    }
    QString Codici()
    {
        return Committed(QStringLiteral("SELECT LIST(COD_ALT || ':' || COD_ART || ':' || ID_FOR || ':' || "
                                        "COALESCE(PERIFERICA, '-') || ':' || COALESCE(INPOS, '-') || ':' || "
                                        "COALESCE(ELIMINATO, '-'), ' ') FROM (SELECT * FROM LISTFOR ORDER BY "
                                        "COD_ALT)"))
            .toString();
    }
};

TEST_F(EanTest, MovesAddsOrKeepsInTheCatalogue)
{
    const QList<QStringList> righe{
        {QStringLiteral("F001"), QStringLiteral("P1"), QStringLiteral("8001234567893")}, // moves to article 1
        {QStringLiteral("F001"), QStringLiteral("P2"), QStringLiteral("8000000000019")}, // new for article 2
        {QStringLiteral("F001"), QStringLiteral("P9"), QStringLiteral("8000000000026")}, // no code: catalogue
        {QStringLiteral("F001"), QStringLiteral("P1"), QStringLiteral("8001234567893")}, // already there
    };
    ui::DialogScript script;
    ASSERT_EQ(Importa(Ean(righe)), Esito::Completato);
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_FALSE(Dati->Database2->InTransaction());
    EXPECT_EQ(m_ultimo.referenze, 4);
    EXPECT_EQ(m_ultimo.nuovi, 1);
    EXPECT_EQ(m_ultimo.analizzati, 4);
    // The old row retired under "E", the moved row keeps what the till knew.
    EXPECT_EQ(Codici(),
              QStringLiteral("10:1:P1:-:-:- 20:2:P2:-:-:- 30:99:P3:-:-:- 40:2:E8001234567893:Manuale:N:S "
                             "1001:1:8001234567893:POS:S:- 1002:2:8000000000019:Manuale:-:-"));
    QSqlQuery mossa =
        m_observer.varnetica->Run(QStringLiteral("SELECT PREZZOPOS, TIPOCODICE, DIVISA, LOTTOMIN, "
                                                 "CAST(ULTVAR AS DATE) FROM LISTFOR WHERE COD_ALT = 1001"));
    ASSERT_TRUE(mossa.next());
    EXPECT_DOUBLE_EQ(mossa.value(0).toDouble(), 3.5);
    EXPECT_EQ(mossa.value(1).toString(), QStringLiteral("EAN"));
    EXPECT_EQ(mossa.value(2).toString(), QStringLiteral("EUR"));
    EXPECT_DOUBLE_EQ(mossa.value(3).toDouble(), 1);
    EXPECT_EQ(mossa.value(4).toDate(), QDate(2026, 6, 15));
    EXPECT_DOUBLE_EQ(Committed(QStringLiteral("SELECT PREZZOPOS FROM LISTFOR WHERE COD_ALT = 40")).toDouble(),
                     0);
    EXPECT_EQ(Catalogo(QStringLiteral("SELECT CODICE || ':' || IDVENDOR || ':' || FORNITORE FROM EANCODE"))
                  .toString(),
              QStringLiteral("P9:F001:0"));
    EXPECT_EQ(Committed(QStringLiteral("SELECT IMPORTADEFAULT FROM PUNTATORI")).toString(),
              QStringLiteral("Ean"));

    // With codes sold at the till, a new EAN goes to the till; a group EAN table reads the same.
    Setting(QStringLiteral("VENDIPOS"), QStringLiteral("S"));
    const QString gruppo = m_files.filePath(QStringLiteral("DocEan.db"));
    io::ScriviTabellaFile(
        gruppo, QStringLiteral("DocEan"),
        {{QStringLiteral("FORNITORE")}, {QStringLiteral("CODICE")}, {QStringLiteral("EAN")}},
        {{QStringLiteral("F001"), QStringLiteral("P2"), QStringLiteral("8000000000033")}});
    ASSERT_EQ(Importa(gruppo), Esito::Completato);
    EXPECT_EQ(
        Committed(QStringLiteral("SELECT PERIFERICA FROM LISTFOR WHERE ID_FOR = '8000000000033'")).toString(),
        QStringLiteral("POS"));
}

TEST_F(EanTest, AFailureRollsBackTheArticlesAndKeepsTheCatalogue)
{
    // The server refuses the third code: everything of the main connection goes back.
    Exec(QStringLiteral("CREATE EXCEPTION RIFIUTO 'rifiutato'"));
    Exec(QStringLiteral("CREATE TRIGGER RIFIUTA FOR LISTFOR BEFORE INSERT AS BEGIN IF (NEW.ID_FOR = "
                        "'8000000000040') THEN EXCEPTION RIFIUTO; END"));
    const QString prima = Codici();
    const QList<QStringList> righe{
        {QStringLiteral("F001"), QStringLiteral("P1"), QStringLiteral("8001234567893")},
        {QStringLiteral("F001"), QStringLiteral("P9"), QStringLiteral("8000000000026")},
        {QStringLiteral("F001"), QStringLiteral("P2"), QStringLiteral("8000000000040")},
    };
    EXPECT_THROW(Importa(Ean(righe)), db::Error);
    EXPECT_EQ(Codici(), prima);
    EXPECT_FALSE(Dati->Database2->InTransaction());
    EXPECT_TRUE(Committed(QStringLiteral("SELECT IMPORTADEFAULT FROM PUNTATORI")).isNull());
    EXPECT_EQ(Catalogo(QStringLiteral("SELECT COUNT(*) FROM EANCODE")).toInt(), 1);

    // Again without the refusal: the catalogue row is edited, not added.
    Exec(QStringLiteral("DROP TRIGGER RIFIUTA"));
    ASSERT_EQ(Importa(Ean(righe)), Esito::Completato);
    EXPECT_EQ(Catalogo(QStringLiteral("SELECT COUNT(*) FROM EANCODE")).toInt(), 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM LISTFOR WHERE ID_FOR = '8000000000040'")), 1);

    // An unknown supplier ends the track with its warning and nothing written.
    const QString dopo = Codici();
    ui::DialogScript script;
    EXPECT_EQ(Importa(Ean({{QStringLiteral("F999"), QStringLiteral("P1"), QStringLiteral("8000000000057")}})),
              Esito::Completato);
    EXPECT_EQ(script.Texts(), QStringList{outside::FornitoreNonPresente(QStringLiteral("F999"))});
    EXPECT_EQ(Codici(), dopo);
}

// An EAN longer than a code row holds is refused naming its row and field, whether it would be a
// new code of an article (from a supplier's dBase table declaring a wider field) or a catalogue
// key (from a group table), and nothing of the file is written.
TEST_F(EanTest, AnEanWiderThanTheCodeIsRefusedByRowAndField)
{
    const QString lungo = QStringLiteral("800000000001900000001");
    const QList<QStringList> righe{
        {QStringLiteral("F001"), QStringLiteral("P2"), QStringLiteral("8000000000019")},
        {QStringLiteral("F001"), QStringLiteral("P2"), lungo},
    };
    const QString dbf = m_files.filePath(QStringLiteral("largo.dbf"));
    {
        std::unique_ptr<io::DbfWriter> file =
            io::DbfWriter::Create(dbf, {io::DbfCampo{QStringLiteral("FORNITORE"), 'C', 10, 0},
                                        io::DbfCampo{QStringLiteral("CODICE"), 'C', 20, 0},
                                        io::DbfCampo{QStringLiteral("EAN"), 'C', 30, 0}});
        for (const QStringList &riga : righe)
            file->Append({{QStringLiteral("FORNITORE"), riga.at(0)},
                          {QStringLiteral("CODICE"), riga.at(1)},
                          {QStringLiteral("EAN"), riga.at(2)}});
        file->Commit();
    }
    const QString gruppo = m_files.filePath(QStringLiteral("DocEan.db"));
    io::ScriviTabellaFile(
        gruppo, QStringLiteral("DocEan"),
        {{QStringLiteral("FORNITORE")}, {QStringLiteral("CODICE")}, {QStringLiteral("EAN")}},
        {QVariantList{QStringLiteral("F001"), QStringLiteral("P2"), QStringLiteral("8000000000019")},
         QVariantList{QStringLiteral("F001"), QStringLiteral("P9"), lungo}});
    for (const QString &percorso : {dbf, gruppo}) {
        const QString prima = Codici();
        const int catalogo = Catalogo(QStringLiteral("SELECT COUNT(*) FROM EANCODE")).toInt();
        try {
            Importa(percorso);
            ADD_FAILURE() << percorso.toStdString();
        } catch (const db::Error &e) {
            EXPECT_EQ(e.Message().toStdString(),
                      "Valore non valido nel campo EAN alla riga 2. Operazione interrotta.")
                << percorso.toStdString();
        }
        EXPECT_EQ(Codici(), prima) << percorso.toStdString();
        EXPECT_EQ(Catalogo(QStringLiteral("SELECT COUNT(*) FROM EANCODE")).toInt(), catalogo);
        EXPECT_FALSE(Dati->Database2->InTransaction());
    }
}

// A code that moves is retired on its old article under a prefix; one as wide as the column has
// no room for it, and is refused by row and field before anything of the file is written, as a
// wider one is.
TEST_F(EanTest, AMovingEanWithNoRoomForItsRetiredPrefixIsRefusedByRowAndField)
{
    const QString pieno = QStringLiteral("80000000000190000001");
    ASSERT_EQ(pieno.size(), 20);
    Exec(QStringLiteral(
             "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (41, 2, '%1', 'EAN')")
             .arg(pieno));
    const QString prima = Codici();
    const QString gruppo = m_files.filePath(QStringLiteral("DocEan.db"));
    io::ScriviTabellaFile(
        gruppo, QStringLiteral("DocEan"),
        {{QStringLiteral("FORNITORE")}, {QStringLiteral("CODICE")}, {QStringLiteral("EAN")}},
        {QVariantList{QStringLiteral("F001"), QStringLiteral("P2"), QStringLiteral("8000000000019")},
         QVariantList{QStringLiteral("F001"), QStringLiteral("P1"), pieno}});
    try {
        Importa(gruppo);
        ADD_FAILURE() << "imported";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.Message().toStdString(),
                  "Valore non valido nel campo EAN alla riga 2. Operazione interrotta.");
    }
    EXPECT_EQ(Codici(), prima);
    EXPECT_FALSE(Dati->Database2->InTransaction());
}

} // namespace
