// The shared data module on a new company: connecting, the company list, opening every shared
// dataset, the dataset events and the small operations.

#include "DatiFixture.h"

#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"

#include <QColor>
#include <QFileInfo>

namespace {

using test::DatiTest;

TEST_F(DatiTest, NewCompanyOpensEverySharedDatasetInStartOrder)
{
    // SetUp has only connected the module, so the settings and the preferences are still closed
    // here. They have opening methods of their own, which run before the sequence is walked.
    m_dati->OpenPuntatori();
    m_dati->OpenPreferiti();
    const QList<TDati::SharedDataset> sequence = m_dati->StartSequence();
    // The size is asserted, not just expected: first(), at(31) and last() below read by position,
    // and a shorter list would make them read past its end.
    ASSERT_EQ(sequence.size(), 33);
    EXPECT_EQ(sequence.first().status, QStringLiteral("Apertura modelli documento......"));
    EXPECT_EQ(sequence.first().dataset, m_dati->Modelli);
    // Modelli stands at index 0 and again at index 31, the last but one of the 33 entries. The
    // loop below therefore calls OpenShared on a dataset that is already active, which must
    // neither throw nor leave it closed.
    EXPECT_EQ(sequence.at(31).dataset, m_dati->Modelli); // opened again, already open
    EXPECT_EQ(sequence.last().status, QStringLiteral("Apertura movimenti magazzino ......"));
    EXPECT_EQ(sequence.last().dataset, m_dati->Magazzino);
    for (const TDati::SharedDataset &entry : sequence) {
        // The entry's status text goes into the failure message, because it tells which step of
        // the sequence failed.
        EXPECT_NO_THROW(TDati::OpenShared(entry.dataset)) << entry.status.toStdString();
        EXPECT_TRUE(entry.dataset->Active()) << entry.status.toStdString();
    }
    // The datasets the forms open themselves, detail links included.
    for (db::Dataset *dataset :
         {static_cast<db::Dataset *>(m_dati->Assistenze), static_cast<db::Dataset *>(m_dati->DettAss),
          static_cast<db::Dataset *>(m_dati->ProdFiniti), static_cast<db::Dataset *>(m_dati->DettProd)}) {
        // These four are opened with Open itself and not through OpenShared. The casts above give
        // the braced list a single element type, without which the loop over it would not compile.
        EXPECT_NO_THROW(dataset->Open());
        EXPECT_TRUE(dataset->Active());
    }
}

TEST_F(DatiTest, FirstSettingsRowAndProfileRowAreAddedOnce)
{
    // The first pass meets empty tables and adds the rows; the second meets the rows of the first.
    // Closing both datasets at the end of a pass makes the next one open them afresh, so a row
    // added at each opening would bring the counts below to 2.
    for (int start = 0; start < 2; ++start) {
        m_dati->OpenPuntatori();
        m_dati->OpenPreferiti();
        m_dati->Puntatori->Close();
        m_dati->Preferiti->Close();
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM PUNTATORI")).toInt(), 1);
    // Preferiti is a table of Database3, while the fixture's Value asks Database2, so this count
    // goes straight to its own connection.
    EXPECT_EQ(m_dati->Database3->SelectValue(QStringLiteral("SELECT COUNT(*) FROM Preferiti")).toInt(), 1);
    m_dati->OpenPuntatori();
    for (const char *counter : {"PROTOCOLLO", "SERIEPRIMA", "SERIEPROVV", "SERIEMAG", "SERIESCAD", "ARTICOLI",
                                "ALTERNATIVI", "COD_SCHEMA", "NUMEROORDINE", "CATALOGO"}) {
        const db::Field &field = m_dati->Puntatori->FieldByName(QLatin1String(counter));
        // Null and zero are tested apart, so that a counter left empty is not taken for one that
        // starts at 0.
        EXPECT_FALSE(field.IsNull()) << counter;
        EXPECT_EQ(field.AsInteger(), 0) << counter;
    }
    // The first row fills the counters but leaves these two null. A test that needs a currency has
    // to write DIVISA itself, as NewRowsStartWithTheirDefaults does.
    EXPECT_TRUE(m_dati->Puntatori->FieldByName(QStringLiteral("BARCODE")).IsNull());
    EXPECT_TRUE(m_dati->Puntatori->FieldByName(QStringLiteral("DIVISA")).IsNull());
}

TEST_F(DatiTest, SettingsPasswordsAreHiddenFromGrids)
{
    m_dati->OpenPuntatori();
    // The size is asserted first because an empty list would let the loop below pass without
    // looking at a single field.
    ASSERT_EQ(TDati::SecretFields().size(), 4);
    for (const QString &name : TDati::SecretFields())
        EXPECT_FALSE(m_dati->Puntatori->FieldByName(name).Visible()) << name.toStdString();
}

TEST_F(DatiTest, CompanyListGetsTheDefaultRowWhenNoneIsMarked)
{
    // The argument chooses the mark to look for: false, as at program start, seeks the default row
    // (Predefinito), and true, as on a reconnection, seeks the active one (Attivo). When no row
    // has the mark, a default row is appended, which is how the new list gets its single row here.
    m_dati->LocateStartCompany(false);
    EXPECT_TRUE(QFileInfo::exists(QDir(db::DataFolder()).filePath(QStringLiteral("Database.DB"))));
    db::Table &list = *m_dati->Database;
    ASSERT_EQ(list.RecordCount(), 1);
    // Descrizione is built from the row: the database name, then three spaces and "(Predefinito)"
    // when the row is the default. The name alone is expected further down for Filiale, whose
    // Predefinito is false.
    EXPECT_EQ(list.FieldByName(QStringLiteral("Descrizione")).AsString(),
              QStringLiteral("Varnetica   (Predefinito)"));
    const TDati::CompanyAliases aliases = m_dati->CurrentCompanyAliases();
    EXPECT_EQ(aliases.varnetica, QStringLiteral("Varnetica"));
    EXPECT_EQ(aliases.system, QStringLiteral("System"));
    EXPECT_EQ(aliases.supporto, QStringLiteral("Supporto"));
    EXPECT_EQ(aliases.local, QStringLiteral("Local"));

    // A second company that is not the default shows its name alone; the start finds the
    // default row again and adds nothing.
    list.Append();
    // After Post the list still stands on this row, so Descrizione below is read from Filiale. The
    // following LocateStartCompany then has to move back to Varnetica, and the check on the
    // Database field proves that it did.
    list.FieldByName(QStringLiteral("Database")).SetAsString(QStringLiteral("Filiale"));
    list.FieldByName(QStringLiteral("Predefinito")).SetAsBoolean(false);
    list.FieldByName(QStringLiteral("Attivo")).SetAsBoolean(false);
    list.Post();
    EXPECT_EQ(list.FieldByName(QStringLiteral("Descrizione")).AsString(), QStringLiteral("Filiale"));
    m_dati->LocateStartCompany(false);
    EXPECT_EQ(list.RecordCount(), 2);
    EXPECT_EQ(list.FieldByName(QStringLiteral("Database")).AsString(), QStringLiteral("Varnetica"));

    // A reconnection looks for the active row; with none marked it appends a default row.
    list.Edit();
    // The edit falls on the Varnetica row, where the last call left the list. Filiale was posted
    // with Attivo false, so no active row remains after this. The count then goes from 2 to 3
    // although Varnetica is still marked as default, because a reconnection does not settle for
    // that mark.
    list.FieldByName(QStringLiteral("Attivo")).SetAsBoolean(false);
    list.Post();
    m_dati->LocateStartCompany(true);
    EXPECT_EQ(list.RecordCount(), 3);
}

TEST_F(DatiTest, ConnectPointsEveryConnectionAtItsAlias)
{
    // Nothing is connected in the test itself up to here: these checks see the work of the
    // fixture's Connect with the default aliases.
    EXPECT_TRUE(m_dati->Database1->Connected());
    EXPECT_TRUE(m_dati->Database2->Connected());
    EXPECT_TRUE(m_dati->Database3->Connected());
    EXPECT_TRUE(m_dati->Database4->Connected());
    EXPECT_TRUE(m_dati->Database4->TableExists(QStringLiteral("PRODOTTI")));
    EXPECT_TRUE(m_dati->Database3->TableExists(QStringLiteral("Preferiti")));

    db::AliasRegistry registry = db::AliasRegistry::Load();
    // The entry is copied, so Filiale takes over the remaining settings of Varnetica and differs
    // in name and file, while Varnetica stays registered as it was.
    db::Alias other = registry.Find(QStringLiteral("Varnetica"));
    other.name = QStringLiteral("Filiale");
    other.database = QStringLiteral("db/Filiale.fdb");
    registry.Set(other);
    // Connect receives alias names and not this registry object, so the new entry must be saved
    // before Filiale can be found by name.
    registry.Save();
    // The shared datasets are opened so that the check on Modelli after Connect means something; a
    // dataset that was never open would pass it as well.
    m_dati->OpenAllShared();
    TDati::CompanyAliases aliases;
    // One name changes and the others keep the defaults of CompanyAliases, the same ones the
    // fixture connects with.
    aliases.varnetica = QStringLiteral("Filiale");
    m_dati->Connect(aliases);
    EXPECT_FALSE(m_dati->Modelli->Active()) << "datasets close with their connection";
    EXPECT_EQ(m_dati->Database2->GetAlias().name, QStringLiteral("Filiale"));
    // The alias gives a path relative to the data folder. The file did not exist before, so
    // Connect has created it, and the MAGAZZINO table found next shows that it also received its
    // schema.
    EXPECT_TRUE(QFileInfo::exists(QDir(db::DataFolder()).filePath(QStringLiteral("db/Filiale.fdb"))));
    EXPECT_TRUE(m_dati->Database2->TableExists(QStringLiteral("MAGAZZINO")));

    // This name was never registered, so Connect has no alias to resolve and throws. The case
    // stands last because nothing after it needs working connections.
    aliases.varnetica = QStringLiteral("Sconosciuto");
    EXPECT_THROW(m_dati->Connect(aliases), db::Error);
}

TEST_F(DatiTest, JournalLinePutsAmountOnTheSideOfItsSign)
{
    TDati::OpenShared(m_dati->Primanota);
    struct Case {
        const char *segno;
        double dare, avere;
    };
    // Each line gets its own SERIEPRIMA, from 1 to 4, so that the SELECTs below find exactly the
    // row just posted.
    int key = 1;
    // Only "A" sends the 100 to AVERE. "D", the unknown "X" and an empty sign all put it in DARE,
    // so DARE is the side taken when the sign says nothing.
    for (const Case &c : {Case{"A", 0, 100}, Case{"D", 100, 0}, Case{"X", 100, 0}, Case{"", 100, 0}}) {
        db::Table &lines = *m_dati->Primanota;
        lines.Append();
        lines.FieldByName(QStringLiteral("SERIEPRIMA")).SetAsInteger(key);
        lines.FieldByName(QStringLiteral("SEGNO")).SetAsString(QLatin1String(c.segno));
        lines.FieldByName(QStringLiteral("IMPORTO")).SetAsFloat(100);
        // 55 and 66 are wrong on purpose: posting must overwrite both sides from IMPORTO and
        // SEGNO. For "A", DARE goes from 55 to 0 and AVERE from 66 to 100. A side left untouched
        // would show its old number.
        lines.FieldByName(QStringLiteral("DARE")).SetAsFloat(55);
        lines.FieldByName(QStringLiteral("AVERE")).SetAsFloat(66);
        lines.Post();
        // The amounts are read back with SQL, not from the dataset, so the check is on what was
        // stored.
        EXPECT_EQ(Value(QStringLiteral("SELECT DARE FROM PRIMANOTA WHERE SERIEPRIMA = ?"), {key}).toDouble(),
                  c.dare)
            << c.segno;
        EXPECT_EQ(Value(QStringLiteral("SELECT AVERE FROM PRIMANOTA WHERE SERIEPRIMA = ?"), {key}).toDouble(),
                  c.avere)
            << c.segno;
        ++key;
    }
}

TEST_F(DatiTest, NewRowsStartWithTheirDefaults)
{
    // The first settings row has no currency. EUR is written and posted before any row is
    // appended, since the DIVISA expected for a new ListCli row is this value from the settings.
    m_dati->OpenPuntatori();
    m_dati->Puntatori->Edit();
    m_dati->Puntatori->FieldByName(QStringLiteral("DIVISA")).SetAsString(QStringLiteral("EUR"));
    m_dati->Puntatori->Post();

    struct Case {
        db::Table *table;
        const char *field;
        QVariant expected;
    };
    m_dati->OpenAllShared();
    const QList<Case> cases{
        {m_dati->ListCli, "DIVISA", QStringLiteral("EUR")},
        {m_dati->ListCli, "NXM", 1.0},
        {m_dati->ListCli, "ID_FOR", QString()},
        {m_dati->ListCli, "SCONTO2", 0.0},
        {m_dati->ListCli, "VALOREIE", 0.0},
        {m_dati->ListCli, "TABELLA", 0},
        {m_dati->ListCli, "COD_PER", 0},
        {m_dati->ListFor, "LOTTOMIN", 1.0},
        {m_dati->ListFor, "SCONTOSOLDIIE", 0.0},
        {m_dati->ListFor, "PREZZOPOS", 0.0},
        {m_dati->Fatture, "CONTANTI", 0.0},
        {m_dati->Fatture, "UTILIZZOBUONI", 0.0},
        {m_dati->Fatture, "SOSPESO", 0.0},
    };
    for (const Case &c : cases) {
        // Each case appends a row of its own and cancels it after the check, so nothing is stored
        // and no case sees what another left behind.
        c.table->Append();
        const db::Field &field = c.table->FieldByName(QLatin1String(c.field));
        // ID_FOR is expected to be an empty string. As text, a null could look the same, so this
        // test is what tells the two apart.
        EXPECT_FALSE(field.IsNull()) << c.field;
        // Both sides are compared as text, which spares the table the exact numeric type of each
        // field: a double 1.0 and an integer 1 both read "1".
        EXPECT_EQ(field.Value().toString(), c.expected.toString()) << c.field;
        c.table->Cancel();
    }
}

TEST_F(DatiTest, LevelMayReachTheConfiguredMaximumButNotPassIt)
{
    m_dati->OpenPuntatori();
    m_dati->Puntatori->Edit();
    // With the maximum at 3, the two calls below lie on either side of the limit: 3 is accepted
    // and 4 is refused.
    m_dati->Puntatori->FieldByName(QStringLiteral("LIVELLI")).SetAsInteger(3);
    m_dati->Puntatori->Post();
    TDati::OpenShared(m_dati->Multilivello);
    db::Table &levels = *m_dati->Multilivello;
    levels.Append();
    levels.FieldByName(QStringLiteral("CONVENZIONE")).SetAsString(QStringLiteral("C1"));
    db::Field &livello = levels.FieldByName(QStringLiteral("LIVELLO"));
    EXPECT_NO_THROW(livello.SetAsInteger(3));
    try {
        // The refusal comes while the value is being set, before any Post. The try block is used
        // because the message is checked too; ADD_FAILURE records the failure without throwing, so
        // the catch does not swallow it.
        livello.SetAsInteger(4);
        ADD_FAILURE() << "level 4 accepted";
    } catch (const db::Error &error) {
        EXPECT_EQ(error.Message(),
                  QStringLiteral("Livello superiore limiti massimi stabiliti in configurazione."));
    }
    // The refused 4 leaves the earlier 3 in the field, and the row stays good enough to be posted.
    EXPECT_EQ(livello.AsInteger(), 3);
    levels.Post();
    EXPECT_EQ(levels.FieldByName(QStringLiteral("CONFORMITA")).DisplayLabel(), QStringLiteral("Conformità"));
}

TEST_F(DatiTest, RefreshQueryShowsNewRowsAndOpensAClosedQuery)
{
    // SetUp connects but opens no query, so the first RefreshQuery has to open this one and the
    // second has to read an open one again.
    ASSERT_FALSE(m_dati->Mastri->Active());
    TDati::RefreshQuery(m_dati->Mastri);
    EXPECT_TRUE(m_dati->Mastri->Active());
    EXPECT_TRUE(m_dati->Mastri->IsEmpty());
    // The row goes in by plain SQL, behind the back of the open query, which goes from empty to
    // one row through the refresh below.
    Exec(QStringLiteral("INSERT INTO MASTRI (COD_MAS, DES_MAS, TIPO) VALUES (1, 'Crediti', 'Patrimoniale')"));
    TDati::RefreshQuery(m_dati->Mastri);
    EXPECT_EQ(m_dati->Mastri->RecordCount(), 1);
}

TEST_F(DatiTest, LedgerColourFollowsTheGroupTypeAndSign)
{
    Exec(QStringLiteral("INSERT INTO MASTRI (COD_MAS, DES_MAS, TIPO) VALUES (1, 'Ricavi', 'Economico')"));
    Exec(QStringLiteral("INSERT INTO MASTRI (COD_MAS, DES_MAS, TIPO) VALUES (2, 'Crediti', 'Patrimoniale')"));
    const QColor maroon(0x80, 0, 0), navy(0, 0, 0x80);
    struct Case {
        int mastro;
        const char *segno;
        QColor colour;
    };
    // Maroon marks D in an Economico group and A in a Patrimoniale one, and the opposite signs are
    // navy. Group 99 does not exist, and both of its signs come out navy.
    for (const Case &c : {Case{1, "D", maroon}, Case{1, "A", navy}, Case{2, "A", maroon}, Case{2, "D", navy},
                          Case{99, "D", navy}, Case{99, "A", navy}})
        EXPECT_EQ(m_dati->ColoreSegno(c.mastro, QLatin1String(c.segno)), c.colour) << c.mastro << c.segno;
}

TEST_F(DatiTest, AttendanceShowsRateKindAndDepartment)
{
    Exec(QStringLiteral("INSERT INTO TARIFFE (COD_TAR, TIPO_TAR) VALUES ('ORD', 2)"));
    Exec(QStringLiteral("INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP) VALUES (5, 'R5', 'Ferramenta')"));
    Exec(QStringLiteral(
        "INSERT INTO PRESENZE (COD_CLI, COD_TAR, COD_REP, IMPORTO) VALUES (1, 'ORD', 5, 12.5)"));
    Exec(QStringLiteral("INSERT INTO PRODFINITI (MODELLO, CATEGORIA) VALUES ('M1', 5)"));
    m_dati->OpenAllShared();
    // ProdFiniti is opened after the shared datasets, so the department list is already there when
    // its row is read and, unlike Presenze, it needs no refresh.
    TDati::OpenShared(m_dati->ProdFiniti);
    // The department list opens after the attendance: rows read again show the department.
    m_dati->Presenze->Refresh();
    EXPECT_EQ(m_dati->Presenze->FieldByName(QStringLiteral("Tipo")).AsInteger(), 2);
    // The same department 5 is shown in two ways: Reparto gives its ID_REP, "R5", in the
    // attendance and its DES_REP, "Ferramenta", in ProdFiniti, where CATEGORIA holds the key.
    EXPECT_EQ(m_dati->Presenze->FieldByName(QStringLiteral("Reparto")).AsString(), QStringLiteral("R5"));
    EXPECT_EQ(m_dati->Presenze->FieldByName(QStringLiteral("IMPORTO")).DisplayText(),
              QStringLiteral("12,50"));
    EXPECT_EQ(m_dati->ProdFiniti->FieldByName(QStringLiteral("Reparto")).AsString(),
              QStringLiteral("Ferramenta"));
}

TEST_F(DatiTest, GroupCodeFallsBackToTheStandardCode)
{
    Exec(QStringLiteral(
        "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (1, 10, 'STD-10', '<Standard>')"));
    Exec(QStringLiteral(
        "INSERT INTO LISTFOR (COD_ALT, COD_ART, ID_FOR, TIPOCODICE) VALUES (2, 10, '8001', 'EAN')"));
    struct Case {
        int article;
        const char *tipo, *code;
    };
    // A code of the type asked for comes first: article 10 gives 8001 for "EAN". It has none of
    // type "Gruppo", so the <Standard> code STD-10 is returned. Article 11 has no codes and gives
    // an empty string.
    for (const Case &c : {Case{10, "EAN", "8001"}, Case{10, "Gruppo", "STD-10"}, Case{11, "EAN", ""}})
        EXPECT_EQ(m_dati->CodiceGruppo(c.article, QLatin1String(c.tipo)), QLatin1String(c.code))
            << c.article << c.tipo;
    // The second argument is the COD_ALT of the row to leave out of the search. 8001 belongs to
    // row 2, so it counts as taken when asked for row 1 and as free for row 2 itself.
    EXPECT_TRUE(m_dati->EanEsiste(QStringLiteral("8001"), 1));
    EXPECT_FALSE(m_dati->EanEsiste(QStringLiteral("8001"), 2)) << "the row's own code";
    EXPECT_FALSE(m_dati->EanEsiste(QStringLiteral("8009"), 0));
}

TEST_F(DatiTest, WrappersCommitTheirWorkAndRollBackOnFailure)
{
    const int code =
        m_dati->NuovoReparto(QStringLiteral("R1"), QStringLiteral("Ferramenta"), QString(), QString(), 1);
    EXPECT_GT(code, 0);
    // R1 already exists, so the call returns its code and adds no second department, even though
    // the description differs.
    EXPECT_EQ(m_dati->NuovoReparto(QStringLiteral("R1"), QStringLiteral("Altro"), QString(), QString(), 1),
              code);
    EXPECT_FALSE(m_dati->Database1->InTransaction());

    // A code longer than the department code is refused: the transaction the wrapper started
    // is rolled back, so the connection takes the next call.
    EXPECT_THROW(m_dati->NuovoReparto(QStringLiteral("TROPPOLUNGO"), QString(), QString(), QString(), 1),
                 db::Error);
    EXPECT_FALSE(m_dati->Database1->InTransaction());
    // The same rule for another wrapper: a code of 41 characters is refused, and the transaction
    // must be closed again.
    EXPECT_THROW(m_dati->AggiungiCodice(QString(41, QLatin1Char('X')), 1, 1, 1, 1, QStringLiteral("EUR")),
                 db::Error);
    EXPECT_FALSE(m_dati->Database1->InTransaction());

    // This call comes after two failures on the same connection. The result is read through
    // Database2, while the wrapper works on Database1, so the row is visible because it was
    // committed.
    m_dati->AggiungiCodice(QStringLiteral("F-100"), 10, 77, 6, 3, QStringLiteral("EUR"));
    EXPECT_EQ(Value(QStringLiteral("SELECT LOTTOMIN FROM LISTFOR WHERE COD_ALT = 77 AND ID_FOR = 'F-100'"))
                  .toDouble(),
              6);

    // The row is inserted without a MEMO, so the non-null value found after CorreggiMemo was
    // written by that call. Fatture is open beforehand and must be open again afterwards.
    Exec(QStringLiteral("INSERT INTO FATTURE (SERIEPRIMA) VALUES (5)"));
    TDati::OpenShared(m_dati->Fatture);
    m_dati->CorreggiMemo(5);
    EXPECT_TRUE(m_dati->Fatture->Active());
    EXPECT_FALSE(Value(QStringLiteral("SELECT MEMO FROM FATTURE WHERE SERIEPRIMA = 5")).isNull());
    EXPECT_FALSE(m_dati->Database1->InTransaction());
}

} // namespace

namespace {

// A company the program creates starts with the Italian basics; one that exists (the fixture's)
// is left as it is.
TEST_F(DatiTest, ANewCompanyStartsWithTheItalianBasics)
{
    // The fixture has already connected to this company, so empty tables here mean that Connect
    // did not add the basics to a company that existed.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM DIVISE")).toInt(), 0);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM MODELLI")).toInt(), 0);

    db::AliasRegistry registry = db::AliasRegistry::Load();
    // Both aliases point at the same new file, so the main and the system connection share one
    // company.
    for (const char *name : {"Nuova", "NuovaSistema"}) {
        db::Alias alias = registry.Find(QStringLiteral("Varnetica"));
        alias.name = QLatin1String(name);
        alias.database = QStringLiteral("db/Nuova.fdb");
        registry.Set(alias);
    }
    registry.Save();
    TDati::CompanyAliases aliases;
    aliases.varnetica = QStringLiteral("Nuova");
    aliases.system = QStringLiteral("NuovaSistema");
    m_dati->Connect(aliases);

    // Turns a result into one string per row, fields joined by a space, so that a whole query
    // compares with a short list. Values are trimmed because fixed-length columns come back padded
    // with blanks.
    const auto rows = [this](const QString &sql) {
        QStringList values;
        db::Query query(m_dati->Database2, sql);
        query.Open();
        for (; !query.Eof(); query.Next()) {
            QStringList row;
            for (int i = 0; i < query.FieldCount(); ++i)
                row << query.FieldAt(i).AsString().trimmed();
            values << row.join(QLatin1Char(' '));
        }
        return values;
    };
    // The joins check the references as well as the values: if the currency or payment in the
    // settings named no existing row, the result would be empty and the comparison would fail.
    EXPECT_EQ(rows(QStringLiteral("SELECT p.Divisa, p.Decimali, p.DecimaliPrezzo, d.DECIMALI, p.MagRif, "
                                  "g.Pagamento FROM PUNTATORI p JOIN DIVISE d ON d.div = p.Divisa "
                                  "JOIN PAGAMENTI g ON g.Cod_Pag = p.PAGAMENTO")),
              QStringList{QStringLiteral("EUR 2 2 2 1 Rimessa diretta")});
    EXPECT_EQ(rows(QStringLiteral("SELECT ali_iva FROM IVA WHERE ali_iva > 0 ORDER BY ali_iva DESC")),
              (QStringList{"22", "10", "5", "4"}));
    EXPECT_GE(
        Value(QStringLiteral("SELECT COUNT(*) FROM IVA WHERE ali_iva = 0 AND CONTABILE STARTING WITH 'N'"))
            .toInt(),
        4);
    EXPECT_EQ(rows(QStringLiteral("SELECT Fonte FROM MASTRI WHERE Fonte <> 'Sottoconti' ORDER BY Fonte")),
              (QStringList{"Agenti", "Clienti", "Fornitori"}));
    // The ledger's "&Info" opens the statistics of revenue and of customers.
    EXPECT_EQ(rows(QStringLiteral("SELECT Des_Mas, Statistiche FROM MASTRI WHERE Statistiche <> 'Nessuna' "
                                  "ORDER BY Des_Mas")),
              (QStringList{"Clienti Fatturato", "Ricavi Venduto"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Magazzino FROM DEPOSITI")), QStringList{QStringLiteral("Sede")});
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT r.des_rep, i.ali_iva FROM REPARTI r JOIN IVA i ON i.cod_iva = r.cod_iva")),
              QStringList{QStringLiteral("Generico 22")});
    // Every numbered model names a key that exists; every posted one has its standard accounts.
    // Eleven document models, the repair card's parts unloading and the inventory model of the
    // settings' inventory causale, numbered, so that a stock zeroing can register its document.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM MODELLI")).toInt(), 13);
    EXPECT_EQ(rows(QStringLiteral("SELECT m.CODICE, m.NUMERAZIONE, m.REGISTRAMAGAZZINO FROM MODELLI m JOIN "
                                  "PUNTATORI p ON m.CAUSALE = p.CAUSALEINV JOIN PROGRESSIVI g ON g.TIPO = "
                                  "m.PUNTATORE")),
              QStringList{QStringLiteral("INV S S")});
    // An article typed on the first day finds a unit and a packaging to take; the euro reads "€".
    EXPECT_EQ(rows(QStringLiteral("SELECT FIRST 1 ID_MIS FROM MISURE ORDER BY COD_MIS")),
              QStringList{QStringLiteral("PZ")});
    EXPECT_GE(Value(QStringLiteral("SELECT COUNT(*) FROM IMBALLI")).toInt(), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT SIMBOLO FROM DIVISE")), QStringList{QStringLiteral("€")});
    // The query counts the exceptions, numbered models without a counter, so 0 means that each one
    // has its key.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM MODELLI m WHERE m.NUMERAZIONE = 'S' AND NOT EXISTS "
                                   "(SELECT 1 FROM PROGRESSIVI p WHERE p.TIPO = m.PUNTATORE)"))
                  .toInt(),
              0);
    // AND binds tighter than OR in SQL, so REGISTRACONTABILI = 'S' is repeated in both halves;
    // without it in the second, models that post nothing would be counted too.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM MODELLI m WHERE m.REGISTRACONTABILI = 'S' AND NOT "
                                   "EXISTS (SELECT 1 FROM SOTTOCONTI s WHERE s.Cod_Sub = m.IMPONIBILE) OR "
                                   "m.REGISTRACONTABILI = 'S' AND NOT EXISTS (SELECT 1 FROM SOTTOCONTI s "
                                   "WHERE s.Cod_Sub = m.IMPOSTA)"))
                  .toInt(),
              0);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM MODELLI m WHERE NOT EXISTS "
                                   "(SELECT 1 FROM CODMAG c WHERE c.id_mag = m.CAUSALE)"))
                  .toInt(),
              0);
    EXPECT_EQ(rows(QStringLiteral("SELECT TIPO FROM MODELLI WHERE CODICE = 'FT'")),
              QStringList{QStringLiteral("Fattura")});
    // Delivery notes wait for the deferred invoice, which recalls them and moves no stock (their
    // own lines took the goods out); the immediate invoices move stock and recall no note.
    EXPECT_EQ(rows(QStringLiteral("SELECT CODICE || ' ' || RICHIAMADOCUMENTI || REGISTRAMAGAZZINO || "
                                  "COALESCE(REGISTRADIFFERITA, '-') FROM MODELLI WHERE CODICE IN ('DDT', "
                                  "'FD', 'FT', 'FTA') ORDER BY CODICE")),
              (QStringList{QStringLiteral("DDT NSS"), QStringLiteral("FD SN-"), QStringLiteral("FT NS-"),
                           QStringLiteral("FTA NS-")}));

    // The user's own rows after the set get keys of their own.
    Exec(QStringLiteral("INSERT INTO IVA (ID_IVA, DES_IVA, ali_iva) VALUES ('X', 'Prova', 7)"));
    // These inserts name no key. If the keys handed out started again from those of the basic set,
    // the insert would collide and the exception would fail the test, so no further check is
    // needed.
    Exec(QStringLiteral("INSERT INTO MASTRI (ID_MAS, Des_Mas, Fonte) VALUES ('99', 'Prova', 'Sottoconti')"));
    Exec(QStringLiteral("INSERT INTO PAGAMENTI (Pagamento) VALUES ('Prova')"));

    // Connecting again adds nothing.
    m_dati->Connect(aliases);
    // 13 and 1 are the numbers a single filling gives; a second filling would raise them.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM MODELLI")).toInt(), 13);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM PUNTATORI")).toInt(), 1);
}

} // namespace
