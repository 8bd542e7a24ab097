/*
 * Supplies the queries and look-ups behind lists of adopted books. PreparaClasse sets up a query
 * for one school and class, and AggiungiCampiLibro adds publisher, code and price to its rows,
 * calling CodiceLibro for the code. The other two functions stand apart: one returns the text of a
 * summary by publisher, the other compares a book's purchases and sales by year.
 */
#include "masterdata/AdozioniRegole.h"

#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QDate>

#include <QMap>
#include <QSqlQuery>
#include <algorithm>

namespace masterdata {

// Leaves the query closed with its parameters set, for the caller to open. A blank class drops the
// condition and lists the school's books for all classes. Otherwise " 1a " becomes "1A" and is
// searched as "%1A%", so it is also found inside a longer value such as "1A 2A". The cast is then
// varchar(42); a text of 45 characters gives varchar(47).
void PreparaClasse(db::Query &libri, const QString &istituto, const QString &classe)
{
    libri.Close();
    const QString testo = classe.trimmed().toUpper();
    libri.SetSQL(QStringList{QStringLiteral("select a.descriz,a.descriz2,a.cod_edi,a.cod_art,a.id_art"),
                             QStringLiteral("from articoli a,adozioni l"),
                             QStringLiteral("where a.cod_art=l.cod_art and cod_ist=:Istituto"),
                             // The pattern holds the text and its two wildcards: a parameter
                             // the size of the column would refuse a class typed as long as it.
                             testo.isEmpty()
                                 ? QString()
                                 : QStringLiteral("and l.classe like cast(:Classe as varchar(%1))")
                                       .arg(std::max<qsizetype>(testo.size(), 40) + 2)});
    libri.ParamByName(QStringLiteral("Istituto")).SetValue(istituto);
    // Without a class the statement has no :Classe parameter, so it is set under the same
    // condition that added it.
    if (!testo.isEmpty())
        libri.ParamByName(QStringLiteral("Classe"))
            .SetValue(QString(QLatin1Char('%') + testo + QLatin1Char('%')));
}

// An EAN code wins and is returned as read. Failing that, the "<Standard>" code is used unless it
// merely repeats the article's own idArt, compared without surrounding blanks: "A100" against
// "A100 " gives an empty result.
QString CodiceLibro(db::Database &main, int codArt, const QString &idArt)
{
    QSqlQuery ean =
        main.Run(QStringLiteral("execute procedure codicebarre(?, ?)"), {codArt, QStringLiteral("EAN")});
    if (db::Avanti(ean) && !ean.value(0).toString().trimmed().isEmpty()) return ean.value(0).toString();
    QSqlQuery standard = main.Run(QStringLiteral("execute procedure codicebarre(?, ?)"),
                                  {codArt, QStringLiteral("<Standard>")});
    const QString codice = db::Avanti(standard) ? standard.value(0).toString() : QString();
    return codice.trimmed() != idArt.trimmed() ? codice : QString();
}

// The query must select COD_ART, COD_EDI and ID_ART, as the one from PreparaClasse does, because
// the callback reads them from each row.
void AggiungiCampiLibro(db::Query &libri)
{
    libri.AddCalcField(QStringLiteral("EDITORE"), db::FieldType::String, 40);
    libri.AddCalcField(QStringLiteral("CODICE"), db::FieldType::String, 20);
    libri.AddCalcField(QStringLiteral("PREZZO"), db::FieldType::Currency)
        .SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    db::Database *main = libri.GetDatabase();
    // The callback outlives this function, so it captures the database pointer by value. Each row
    // costs three or four statements: publisher, one or two for the code, and price.
    libri.OnCalcFields = [main](db::Dataset &ds) {
        const int codArt = ds.FieldByName(QStringLiteral("COD_ART")).AsInteger();
        QSqlQuery editore = main->Run(QStringLiteral("select editore from editori where cod_edi=?"),
                                      {ds.FieldByName(QStringLiteral("COD_EDI")).Value()});
        ds.FieldByName(QStringLiteral("EDITORE"))
            .SetValue(db::Avanti(editore) ? editore.value(0).toString() : QString());
        ds.FieldByName(QStringLiteral("CODICE"))
            .SetValue(CodiceLibro(*main, codArt, ds.FieldByName(QStringLiteral("ID_ART")).AsString()));
        QSqlQuery prezzo =
            main->Run(QStringLiteral("select first 1 pre from trovaprezzo(?, ?, ?, ?) where pre is not null"),
                      {codArt, 1, 2, QDate::currentDate()});
        // A book without a price shows 0.00, the same as one priced at zero.
        ds.FieldByName(QStringLiteral("PREZZO"))
            .SetAsFloat(db::Avanti(prezzo) ? prezzo.value(0).toDouble() : 0.0);
    };
}

// codEdi decides only which condition is used; its value is not put into the text, so when it is
// not empty the caller must bind :Editore. The distinct reduces a book adopted by several schools
// to one row.
QStringList SqlRiepilogoAdozioni(const QString &codEdi)
{
    const QString quarta =
        codEdi.isEmpty() ? QStringLiteral("and e.cod_edi<>''") : QStringLiteral("and e.cod_edi=:Editore");
    return {QStringLiteral("select distinct e.cod_edi,e.editore,a.descriz,a.descriz2,a.cod_art,a.id_art"),
            QStringLiteral("from editori e,articoli a,adozioni s"),
            QStringLiteral("where e.cod_edi=a.cod_edi and a.cod_art=s.cod_art"), quarta,
            QStringLiteral("order by editore")};
}

// Purchases are read first into a map by year, then each year returned by ANNOMOV makes one row
// and looks its purchases up. With purchases of 10 and a movement sum of -7 for a year, the row
// holds ACQUISTI 10 and VENDITE 7.
QList<QVariantMap> AnniLibro(db::Database &main, int codArt)
{
    QMap<int, double> acquisti;
    QSqlQuery acq = main.Run(
        QStringLiteral("SELECT ANNO,SUM(QUANTITA) AS QUANTITA FROM SETTACQ(?) GROUP BY ANNO"), {codArt});
    while (db::Avanti(acq))
        acquisti.insert(acq.value(0).toInt(), acq.value(1).toDouble());
    QList<QVariantMap> anni;
    QSqlQuery ven = main.Run(
        QStringLiteral("SELECT ANNO,(SUM(QUANTITA)*-1) AS QUANTITA FROM ANNOMOV(?) GROUP BY ANNO"), {codArt});
    while (db::Avanti(ven)) {
        const int anno = ven.value(0).toInt();
        QVariantMap riga{{QStringLiteral("ANNO"), anno},
                         {QStringLiteral("VENDITE"), ven.value(1).toDouble()}};
        // A year without purchases gets a null of type double, which keeps it distinct from a year
        // whose purchases add up to 0.
        riga.insert(QStringLiteral("ACQUISTI"), acquisti.contains(anno)
                                                    ? QVariant(acquisti.value(anno))
                                                    : QVariant(QMetaType(QMetaType::Double)));
        anni << riga;
    }
    return anni;
}

} // namespace masterdata
