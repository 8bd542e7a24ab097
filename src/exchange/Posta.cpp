/*
 * Finds the communications in a folder and builds the text that a list shows for each of them.
 */
#include "exchange/Posta.h"

#include "exchange/Cartelle.h"

#include <QDir>
#include <QFileInfo>

namespace exchange {

// For example "offerta.doc" with 3 January 2024 gives "OFFERTA (03/01/2024)".
QString TestoComunicazione(const QString &file, const QDate &data)
{
    QString nome = file.toUpper();
    for (const char *estensione : {".DOC", ".QRP", ".PDF", ".RTF"})
        nome.remove(QLatin1String(estensione));
    return nome + QStringLiteral(" (") + data.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(')');
}

QList<Comunicazione> ComunicazioniAziendali(const QString &cartella)
{
    QStringList nomi;
    for (const char *maschera : {"*.doc", "*.pdf", "*.rtf", "*.qrp"})
        nomi << FileCartella(cartella, QLatin1String(maschera));
    // The masks are searched one after the other, so the joined names need one sort for an order
    // across file types.
    nomi.sort();
    nomi.removeDuplicates();
    QList<Comunicazione> comunicazioni;
    for (const QString &nome : std::as_const(nomi)) {
        const QDate data = QFileInfo(QDir(cartella).filePath(nome)).lastModified().date();
        comunicazioni.append({nome, TestoComunicazione(nome, data)});
    }
    return comunicazioni;
}

} // namespace exchange
