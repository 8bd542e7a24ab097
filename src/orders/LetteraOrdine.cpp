/*
 * Composes the letter that confirms or cancels an order and turns it into a file or a mail
 * address. The caller fills DatiLettera from the document, CompletaLettera adds the company's
 * lines and the article details, and LetteraOrdine lays the result out in blank-padded columns, so
 * completion has to come before layout. The finished text can go to ScriviLettera, under a name
 * made by FileLettera, or into the address built by IndirizzoMail.
 */
#include "orders/LetteraOrdine.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/io/FixedWidth.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

#include <stdexcept>

namespace orders {

namespace {

// Padded with blanks to the width; a longer value is written whole.
QString Larga(const QString &testo, int larghezza)
{
    return testo.leftJustified(larghezza, QLatin1Char(' '), false);
}

QString Numero(double valore)
{
    // Fifteen significant digits hide the binary noise of a double and add no trailing zeros: 2.5
    // prints as "2,5" and 3 as "3".
    QString testo = QString::number(valore, 'g', 15);
    testo.replace(QLatin1Char('.'), QLatin1Char(','));
    return testo;
}

QString Testo(const QVariant &value)
{
    // A text column can arrive as raw bytes, which are decoded here as UTF-8.
    if (value.typeId() == QMetaType::QByteArray) return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

} // namespace

QString LetteraOrdine(const DatiLettera &d)
{
    QStringList r{QStringLiteral("DA:"), d.userName, d.userInd,
                  d.userCitta,           QString(),  QStringLiteral("A:"),
                  d.fornitore,           QString(),  QStringLiteral("OGGETTO:")};
    // Any state other than INOLTRATO, an empty one included, produces a cancellation.
    const QString tipo =
        d.stato == QLatin1String("INOLTRATO") ? QStringLiteral("Conferma") : QStringLiteral("Disdetta");
    r << tipo + QStringLiteral(" ns. ") + d.tipoDoc + QStringLiteral(" nr. ") + QString::number(d.numDoc) +
             QStringLiteral(" del ") + d.dataDoc.toString(QStringLiteral("dd/MM/yyyy"));
    r << QString();
    for (const RigaLettera &riga : d.righe) {
        // "Nr. " takes four of the six places, so a quantity of up to two characters keeps the
        // columns aligned; "Nr. 100" takes seven and moves the rest of the line by one.
        r << Larga(QStringLiteral("Nr. ") + Numero(riga.quantita), 6) + QStringLiteral("   ") +
                 Larga(riga.descrizione, 40) + QStringLiteral("   ") + Larga(riga.codice, 20);
        // The first description starts after 9 characters and this one after 13, so the second
        // line is indented by four.
        if (riga.articolo)
            r << QString(13, QLatin1Char(' ')) + Larga(riga.descriz2, 40) + QStringLiteral("   ") +
                     riga.editore;
    }
    r << QString() << QStringLiteral("    Cordiali saluti.") << QString() << QString()
      << QString(43, QLatin1Char(' ')) + d.userName;
    return r.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void CompletaLettera(TDati &dati, DatiLettera &lettera, const QList<int> &articoli)
{
    lettera.userName = app::Setting(QStringLiteral("User_Name"));
    lettera.userInd = app::Setting(QStringLiteral("User_Ind"));
    lettera.userCitta = app::Setting(QStringLiteral("User_Citta"));
    // articoli runs parallel to righe by position. Lines beyond the shorter list are left as they
    // are, without a second line by default.
    for (int i = 0; i < lettera.righe.size() && i < articoli.size(); ++i) {
        // The left join keeps an article without a publisher: the second line is still printed,
        // with an empty publisher.
        QSqlQuery a =
            dati.Database2->Run(QStringLiteral("SELECT a.DESCRIZ2, e.EDITORE FROM ARTICOLI a LEFT JOIN "
                                               "EDITORI e ON e.COD_EDI = a.COD_EDI WHERE a.COD_ART = ?"),
                                {articoli[i]});
        RigaLettera &riga = lettera.righe[i];
        riga.articolo = db::Avanti(a);
        if (riga.articolo) {
            riga.descriz2 = Testo(a.value(0));
            riga.editore = Testo(a.value(1));
        }
    }
}

QString FileLettera(const QString &cartella, const QString &fornitore, int numDoc)
{
    QString nome = fornitore;
    for (QChar &c : nome)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32 ||
            c.unicode() == 127)
            c = QLatin1Char('_');
    nome.replace(QStringLiteral(".."), QStringLiteral("__"));
    // A supplier without a name still gets a usable file name, such as "_ Ord.12.doc".
    if (nome.isEmpty()) nome = QStringLiteral("_");
    nome += QStringLiteral(" Ord.") + QString::number(numDoc) + QStringLiteral(".doc");
    // Without a folder the bare name is returned, which is relative to the current directory.
    if (cartella.isEmpty()) return nome;
    return QDir(cartella).filePath(nome);
}

void ScriviLettera(const QString &percorso, const QString &testo)
{
    QFile file(percorso);
    // The file is opened without the Text flag, because the letter already has CR LF endings and
    // Windows would otherwise add a second CR.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(file.errorString().toStdString());
    const QByteArray byte = io::ToWindows1252(testo);
    // A short write counts as a failure as well.
    if (file.write(byte) != byte.size()) throw std::runtime_error(file.errorString().toStdString());
}

QString IndirizzoMail(const QString &indirizzo, const QString &oggetto, const QString &testo)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(indirizzo);
    QUrlQuery q;
    // The values are encoded before they enter the query, so that & or + in the text cannot split
    // or change it and a line end travels as %0D%0A. StrictMode below then takes these escapes as
    // they stand.
    auto codifica = [](const QString &s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); };
    q.setQueryItems(
        {{QStringLiteral("Subject"), codifica(oggetto)}, {QStringLiteral("Body"), codifica(testo)}});
    url.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace orders
