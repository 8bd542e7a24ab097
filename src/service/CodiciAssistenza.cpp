/*
 * Locates, seeds and reads the dBase code tables that lie in the folder of the local database.
 * LeggiCodici turns the rows of one table into Codice values, and Trova and RichiedeGaranzia then
 * search that list without going back to the disk. CartellaCodiciPronta lets DaiCodiciIniziali
 * write a starting set before a form reads the folder. A table that cannot be read comes back as
 * an empty list with a message instead of an exception.
 */
#include "service/CodiciAssistenza.h"

#include "app/Dati.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/io/DbfReader.h"
#include "platform/io/DbfWriter.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace service {

namespace {

// Declared ahead because DaiCodiciIniziali calls it before its definition; an empty result means
// that no file matched.
QString TrovaFile(const QString &cartella, const QString &tabella);

struct TabellaIniziale {
    const char *nome;
    int larghezza; // of COD, as wide as the card's column it fills
    // Gives the file a third column, GARANZIA; when false, the third text of each row is not
    // written.
    bool garanzia;
    QList<std::array<const char *, 3>> righe; // COD, TIPO, GARANZIA
};

const QList<TabellaIniziale> &TabelleIniziali()
{
    static const QList<TabellaIniziale> tabelle{
        {"STATOLAV", 2, false, {{"AC", "Accettato", ""}, {"US", "Uscito", ""}}},
        {"TIPOINT", 1, true, {{"H", "Fuori Garanzia", "N"}}},
        {"CODGAR", 2, false, {}},
        {"TIPOGAR", 2, false, {}},
        {"TIPOCLI", 1, false, {{"P", "Privato", ""}, {"R", "Rivenditore", ""}}},
        {"CODINT", 2, false, {}},
        {"CODSPESA", 1, false, {}},
    };
    return tabelle;
}

} // namespace

void DaiCodiciIniziali(const QString &cartella)
{
    if (cartella.isEmpty() || !QFileInfo(cartella).isDir()) return;
    // One table found is enough to stop, so no existing file is overwritten and a folder lacking
    // just TIPOGAR does not get one.
    for (const TabellaIniziale &t : TabelleIniziali())
        if (!TrovaFile(cartella, QString::fromLatin1(t.nome)).isEmpty()) return;
    for (const TabellaIniziale &t : TabelleIniziali()) {
        QList<io::DbfCampo> campi{{QStringLiteral("COD"), 'C', t.larghezza},
                                  {QStringLiteral("TIPO"), 'C', 30}};
        if (t.garanzia) campi << io::DbfCampo{QStringLiteral("GARANZIA"), 'C', 1};
        auto dbf = io::DbfWriter::Create(
            QDir(cartella).filePath(QString::fromLatin1(t.nome) + QStringLiteral(".DBF")), campi);
        for (const auto &[cod, tipo, garanzia] : t.righe) {
            QVariantHash valori{{QStringLiteral("COD"), QString::fromLatin1(cod)},
                                {QStringLiteral("TIPO"), QString::fromLatin1(tipo)}};
            if (t.garanzia) valori.insert(QStringLiteral("GARANZIA"), QString::fromLatin1(garanzia));
            dbf->Append(valori);
        }
        dbf->Commit();
    }
}

QString CartellaCodici(const TDati &dati)
{
    // Without a local database the folder is empty text, on which DaiCodiciIniziali returns at
    // once and LeggiCodici reports the table as not found.
    if (!dati.Database3) return QString();
    return QFileInfo(dati.Database3->GetAlias().ResolvedDatabase()).absolutePath();
}

QString CartellaCodiciPronta(const TDati &dati)
{
    const QString cartella = CartellaCodici(dati);
    try {
        DaiCodiciIniziali(cartella);
    } catch (const db::Error &) {
        // Whatever is missing is named by the reader that needs it.
    }
    return cartella;
}

namespace {

// The file may have been copied from a system that does not care about case.
QString TrovaFile(const QString &cartella, const QString &tabella)
{
    const QString cercato = tabella + QStringLiteral(".dbf");
    const QStringList nomi = QDir(cartella).entryList(QDir::Files);
    for (const QString &nome : nomi)
        if (nome.compare(cercato, Qt::CaseInsensitive) == 0) return QDir(cartella).filePath(nome);
    return QString();
}

} // namespace

QList<Codice> LeggiCodici(const QString &cartella, const QString &tabella, QString *avviso)
{
    QList<Codice> codici;
    const QString path = cartella.isEmpty() ? QString() : TrovaFile(cartella, tabella);
    if (path.isEmpty()) {
        if (avviso)
            *avviso =
                QStringLiteral("Tabella %1 non trovata.").arg(tabella.toUpper() + QStringLiteral(".DBF"));
        return codici;
    }
    try {
        io::DbfReader dbf(path);
        // A manufacturer's table is recognised by its columns, not its name: CODE without COD
        // selects CODE and ITALIAN, while a file holding both is read through COD and TIPO.
        const bool fabbricante = !dbf.HasField(QStringLiteral("COD")) && dbf.HasField(QStringLiteral("CODE"));
        const QString chiave = fabbricante ? QStringLiteral("CODE") : QStringLiteral("COD");
        const QString descrizione = fabbricante ? QStringLiteral("ITALIAN") : QStringLiteral("TIPO");
        while (dbf.Next())
            codici.append(
                Codice{dbf.Text(chiave), dbf.Text(descrizione), dbf.Text(QStringLiteral("GARANZIA"))});
    } catch (const db::Error &error) {
        // Rows read before the failure are dropped, so the caller gets the whole table or none of
        // it.
        codici.clear();
        if (avviso) *avviso = error.Message();
    }
    return codici;
}

QList<Codice> LeggiCodiciOrdinati(const QString &cartella, const QString &tabella, QString *avviso)
{
    QList<Codice> codici = LeggiCodici(cartella, tabella, avviso);
    // Rows with equal codes keep the file's order. Codes compare as text, so "10" comes before
    // "9".
    std::stable_sort(codici.begin(), codici.end(),
                     [](const Codice &a, const Codice &b) { return a.cod < b.cod; });
    return codici;
}

// A type that is not in the list asks for no warranty code, since Trova gives null for it.
bool RichiedeGaranzia(const QList<Codice> &tipiIntervento, const QString &tipo)
{
    const Codice *codice = Trova(tipiIntervento, tipo);
    return codice && codice->garanzia.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
}

const Codice *Trova(const QList<Codice> &codici, const QString &cod)
{
    // Blanks are ignored on both sides but case counts: "AC " finds "AC", "ac" does not. The first
    // of several equal codes wins, and the pointer returned is good just as long as the caller's
    // list lives unchanged.
    const QString cercato = cod.trimmed();
    for (const Codice &codice : codici)
        if (codice.cod.trimmed() == cercato) return &codice;
    return nullptr;
}

} // namespace service
