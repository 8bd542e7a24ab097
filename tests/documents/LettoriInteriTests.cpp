// A file read into an open document is taken whole or refused: a value one past the column it goes
// to, on the file's last line, is refused naming the file, the line and the field, and the header,
// the lines and the totals stay as they were before the reading (they once kept what was read
// before the refusal, and an EURITMO order its number and date).

#include "PennaFixture.h"

#include "documents/Edi.h"
#include "documents/Penna.h"
#include "documents/Scambio.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <functional>

namespace {

QString Record(const QString &tipo, int lunghezza, const QList<std::pair<int, QString>> &campi)
{
    QString r = tipo.leftJustified(lunghezza, QLatin1Char(' '));
    for (const auto &[posizione, testo] : campi)
        r.replace(posizione - 1, testo.length(), testo);
    return r;
}

QByteArray Contenuto(const QStringList &righe)
{
    return (righe.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

class LettoriInteriTest : public test::RigheDaFileTest {
protected:
    void SetUp() override
    {
        RigheDaFileTest::SetUp();
        Setting(QStringLiteral("MODELLOIMP"), QStringLiteral("IMP"));
        // A document with its header, a line and a totals row before the reading.
        db::Table &testata = *m_tabelle->Int;
        testata.Append();
        testata.FieldByName(QStringLiteral("Documento")).SetAsString(QStringLiteral("FAT"));
        testata.FieldByName(QStringLiteral("Numero")).SetAsInteger(5);
        testata.FieldByName(QStringLiteral("Codice")).SetAsInteger(0);
        testata.Post();
        m_file->RigaNonTrovata(QStringLiteral("PRIMA"), 2);
        db::Table &totali = *m_tabelle->Tot;
        totali.Append();
        totali.FieldByName(QStringLiteral("Importo")).SetAsFloat(12.5);
        totali.Post();
    }
    // Header, lines and totals as column → value.
    QList<QVariantHash> Documento()
    {
        QList<QVariantHash> righe;
        for (db::Table *tabella : {m_tabelle->Int, m_tabelle->Tot}) {
            db::DisabledControls fermo(*tabella);
            for (tabella->First(); !tabella->Eof(); tabella->Next()) {
                QVariantHash riga;
                for (int i = 0; i < tabella->FieldCount(); ++i)
                    riga.insert(tabella->FieldAt(i).FieldName(), tabella->FieldAt(i).Value());
                righe << riga;
            }
        }
        return righe + RigheDaFileTest::Righe();
    }
    QString Pacchetto(const QList<std::pair<QString, double>> &righe)
    {
        const QString cartella = QDir(m_dataFolder.Path()).filePath(QStringLiteral("download"));
        QDir().mkpath(cartella);
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pacchetto"));
            db.setDatabaseName(QDir(cartella).filePath(QStringLiteral("TxDoc.db")));
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE TxDoc (Id_Art VARCHAR(40), Quantita DOUBLE)")));
            for (const auto &[codice, quantita] : righe) {
                q.prepare(QStringLiteral("INSERT INTO TxDoc VALUES (?, ?)"));
                q.addBindValue(codice);
                q.addBindValue(quantita);
                EXPECT_TRUE(q.exec());
            }
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pacchetto"));
        return cartella;
    }
};

TEST_F(LettoriInteriTest, AValueOnePastItsColumnOnTheLastLineLeavesTheDocumentAsItWas)
{
    documents::TracciatoPenna penna;
    penna.valorizza = false;
    const QString lin = Record(QStringLiteral("LIN"), 223,
                               {{48, QStringLiteral("8001234567890")},
                                {191, QStringLiteral("000000000002")},
                                {209, QStringLiteral("000000000012000")}});
    struct Lettore {
        const char *nome;
        std::function<void()> leggi;
        QString rifiuto; // the start of the refusal
    };
    const Lettore lettori[] = {
        // 32768 pieces of a package of 1: one package past a line's Colli.
        {"barcode-reader file",
         [&] {
             documents::LettorePenna lettore(*m_file, penna);
             lettore.RecuperaFile(
                 File(QStringLiteral("penna.txt"), "8001234567890    6\r\n12345678     32768\r\n"));
         },
         QStringLiteral("Valore non valido nel campo Colli, riga 2, del file penna.txt.")},
        // Once: the header took the order's number and date, and the first line stayed.
        {"EURITMO order",
         [&] {
             documents::LettoreEuritmo lettore(*m_file);
             lettore.Importa(File(QStringLiteral("ordine.edi"),
                                  Contenuto({Record(QStringLiteral("BGM"), 158,
                                                    {{110, QStringLiteral("ORDERS")},
                                                     {116, QStringLiteral("0000000462")},
                                                     {151, QStringLiteral("20261214")}}),
                                             lin,
                                             Record(QStringLiteral("LIN"), 223,
                                                    {{48, QStringLiteral("8001234567890")},
                                                     {191, QStringLiteral("000000032768")},
                                                     {209, QStringLiteral("000000000012000")}})})));
         },
         QStringLiteral("Valore non valido nel campo Colli, riga 3, del file ordine.edi.")},
        // A code of 21 characters where a line's code holds 20.
        {"packet table",
         [&] {
             documents::LettoreTxDoc lettore(*m_file);
             lettore.valorizza = false;
             lettore.Importa(Pacchetto({{QStringLiteral("PEN"), 2}, {QStringLiteral("X").repeated(21), 1}}));
         },
         QStringLiteral("Valore non valido nel campo Prodotto, riga 2, del file TxDoc.db.")},
    };
    const QList<QVariantHash> prima = Documento();
    ASSERT_EQ(prima.size(), 3);
    for (const Lettore &lettore : lettori) {
        SCOPED_TRACE(lettore.nome);
        try {
            lettore.leggi();
            ADD_FAILURE() << "read whole";
        } catch (const std::exception &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(lettore.rifiuto)) << e.what();
        }
        EXPECT_EQ(Documento(), prima);
    }
}

// The text layouts hold no value their columns cannot: a code of 13 or 15 characters, quantities
// of 4 or 6 digits and prices of 8 go to a code of 20 and to floating-point columns. What the
// block that writes them does on any failure is the packet table's and the reader file's above.

} // namespace
