/*
 * Fills a test database with a few articles, codes and prices, and builds on it the objects that
 * turn a barcode-reader file into document lines. SetUp inserts the rows, then builds the tables,
 * the line rules, the prices and the file reader in that order, as the later ones hold on to the
 * earlier ones, and ends as a sale. A test writes its input with File, runs a reader over m_file
 * and looks at the result through Righe. TearDown undoes the chain backwards.
 */
#include "PennaFixture.h"

#include "app/Dati.h"

namespace test {

void RigheDaFileTest::SetUp()
{
    DocumentTest::SetUp();
    const QString peso = CodiceArticoloPeso();
    // The statements run in list order: VAT code 3 before department 3, departments before the
    // articles that name them. Article 3 falls under that zero rate, so its price is 10 both
    // without and with VAT. Only its code goes in through %1, because its last digit is computed.
    for (const QString &sql : {
             QStringLiteral(
                 "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (3, 'E', 'Esente', 0)"),
             QStringLiteral(
                 "INSERT INTO REPARTI (COD_REP, DES_REP, COD_IVA, ESCLUDI) VALUES (1, 'Cartoleria', 1, 'N')"),
             QStringLiteral(
                 "INSERT INTO REPARTI (COD_REP, DES_REP, COD_IVA, ESCLUDI) VALUES (3, 'Banco', 3, 'N')"),
             QStringLiteral(
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE) VALUES (1, 'PEN', "
                 "'Penna', 1, 6)"),
             QStringLiteral(
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE) VALUES (2, 'QUA', "
                 "'Quaderno', 1, 1)"),
             QStringLiteral(
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE) VALUES (3, 'FOR', "
                 "'Formaggio', 3, 1)"),
             QStringLiteral(
                 "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE) VALUES (4, 'ZER', "
                 "'Sfuso', 1, 0)"),
             QStringLiteral(
                 "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (20, 'F20', 'Grossista')"),
             QStringLiteral(
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (1, 1, 0, "
                 "'8001234567890', 'EAN')"),
             QStringLiteral(
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (2, 2, 0, "
                 "'12345678', 'EAN')"),
             QStringLiteral(
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (3, 2, 0, "
                 "'0123456789012', 'EAN')"),
             QStringLiteral(
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (4, 3, 0, '%1', "
                 "'EAN')")
                 .arg(peso),
             QStringLiteral(
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (5, 1, 0, '12', "
                 "'PLU')"),
             QStringLiteral(
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (6, 2, 20, "
                 "'F-QUA', 'Fornitore')"),
             QStringLiteral(
                 "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE) VALUES (7, 4, 0, "
                 "'8000000000004', 'EAN')"),
             QStringLiteral(
                 "INSERT INTO LISTCLI (COD_ART, LISTINO, ID_FOR, COD_PER, PREZZOIE, PREZZOIC, DIVISA) "
                 "VALUES (3, 1, 0, 0, 10, 10, 'EUR')"),
         })
        Exec(sql);
    // CreaTabelle and ApriDocumento come before the rules and the prices are built on these
    // tables. Vendita must come last, as it writes through m_prezzi.
    m_tabelle = std::make_unique<documents::TabelleDocumento>(m_dati->Database3);
    m_tabelle->CreaTabelle(1);
    m_tabelle->ApriDocumento(false);
    m_righe = std::make_unique<documents::RigheDocumento>(*m_tabelle);
    m_righe->opzioni.aliquotaStandard = 1;
    m_righe->opzioni.calcoloAutomatico = true;
    m_prezzi = std::make_unique<documents::Prezzi>(*m_tabelle, *m_dati->Database2);
    m_file = std::make_unique<documents::RigheDaFile>(*m_tabelle, *m_righe, *m_prezzi, *m_dati->Database2);
    m_file->aliquotaStandard = 1;
    Vendita();
}

// The reader goes first and the tables last, so no object outlives one it was built on. The base
// class follows, since the databases come from its m_dati.
void RigheDaFileTest::TearDown()
{
    m_file.reset();
    m_prezzi.reset();
    m_righe.reset();
    m_tabelle.reset();
    DocumentTest::TearDown();
}

void RigheDaFileTest::Vendita()
{
    documents::DocumentoPrezzi &d = m_prezzi->documento;
    d.arkRif = QStringLiteral("Clienti");
    d.listinoCorrente = 1;
    d.soggetto = 0;
    d.data = QDate::currentDate();
    d.divisa = QStringLiteral("EUR");
    d.modello = QStringLiteral("FAT");
    d.formatoPrezzo = QStringLiteral("0.0000");
}

// Starts from the sale and changes only the archive and the subject, so list 1, the currency and
// the model stay. Subject 20 is the supplier that owns the code "F-QUA".
void RigheDaFileTest::Acquisto()
{
    Vendita();
    m_prezzi->documento.arkRif = QStringLiteral("Fornitori");
    m_prezzi->documento.soggetto = 20;
}

// Opening with WriteOnly empties an existing file, so a second call with the same name replaces
// the contents. The QFile is closed on leaving, so the caller can open the path at once.
QString RigheDaFileTest::File(const QString &nome, const QByteArray &contenuto)
{
    const QString cartella = QDir(m_dataFolder.Path()).filePath(QStringLiteral("file"));
    QDir().mkpath(cartella);
    const QString percorso = QDir(cartella).filePath(nome);
    QFile file(percorso);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contenuto);
    return percorso;
}

// Walks the shared Mov table with its own cursor, which is left at the end; a test must not count
// on the current record afterwards. The copies in the hashes stay as they were, so lists taken
// before and after a reading can be compared.
QList<QVariantHash> RigheDaFileTest::Righe()
{
    QList<QVariantHash> righe;
    db::Table &mov = *m_tabelle->Mov;
    mov.CheckBrowseMode();
    mov.Refresh();
    for (mov.First(); !mov.Eof(); mov.Next()) {
        QVariantHash riga;
        for (const char *c :
             {"CodiceArticolo", "CodiceProdotto", "Prodotto", "Interno", "Descrizione", "Colli", "Confezione",
              "ColliOmaggio", "ConfezioneOmaggio", "UnitarioIE", "UnitarioIC", "Cod_Iva", "Rigo"})
            riga.insert(QLatin1String(c), mov.FieldByName(QLatin1String(c)).Value());
        righe << riga;
    }
    std::sort(righe.begin(), righe.end(), [](const QVariantHash &a, const QVariantHash &b) {
        return a.value(QStringLiteral("Rigo")).toInt() < b.value(QStringLiteral("Rigo")).toInt();
    });
    return righe;
}

QString RigheDaFileTest::CodiceArticoloPeso()
{
    // EanDigit is given thirteen characters, with a 0 holding the place of the check digit: six of
    // base and seven zeros here.
    const QString base = QStringLiteral("212345");
    return base + QStringLiteral("000000") +
           QString::number(TDati::EanDigit(base + QStringLiteral("0000000")));
}

// Expects exactly five digits, or the code is not 13 long. "01234" gives 212345001234 plus the
// check digit, and is read as the amount 12.34. With ean2 on, the reader takes it back to the code
// of CodiceArticoloPeso.
QString RigheDaFileTest::CodicePeso(const QString &cinqueCifre)
{
    const QString dodici = QStringLiteral("2123450") + cinqueCifre;
    return dodici + QString::number(TDati::EanDigit(dodici + QStringLiteral("0")));
}

} // namespace test
