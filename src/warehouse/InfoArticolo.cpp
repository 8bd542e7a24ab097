/*
 * Works out the figures behind the article window and zeroes one article's stock. The calculations
 * depend on their arguments alone; only the zeroing reaches the database, where it checks the
 * supplier code, reads the current stock and then hands a one-line inventory document to
 * RegistraInventario.
 */
#include "warehouse/InfoArticolo.h"

#include "app/Dati.h"
#include "platform/db/Database.h"
#include "warehouse/RegistraInventario.h"

#include <QDate>

namespace warehouse {

QString ProceduraPeriodo(Periodo periodo)
{
    switch (periodo) {
    case Periodo::Settimanale:
        return QStringLiteral("settmov");
    case Periodo::Mensile:
        return QStringLiteral("mesemov");
    case Periodo::Annuale:
        // Yearly leaves the switch for the common return, so the function ends with a value on
        // every path.
        break;
    }
    return QStringLiteral("annomov");
}

double GiacenzaMostrata(double gia, const QString &pdv, double giacenzaCentrale, bool giacenzaCed)
{
    // Trimmed, so a PDV padded with blanks still matches "01".
    return giacenzaCed && pdv.trimmed() == QLatin1String("01") ? giacenzaCentrale : gia;
}

int NrWeek(const QString &testo)
{
    bool ok = false;
    const int valore = testo.trimmed().toInt(&ok);
    return ok ? valore : 0;
}

RigaVendite CalcolaVendite(Periodo periodo, int anno, int rif, double qnt, double imp, int primoAnno,
                           int nrWeek)
{
    RigaVendite riga;
    riga.nRif = periodo == Periodo::Settimanale ? rif + nrWeek : rif;
    riga.medio = qnt != 0 ? imp / qnt : 0;
    riga.etichetta = QString::number(anno);
    if (periodo != Periodo::Annuale) riga.etichetta += QLatin1Char('/') + QString::number(riga.nRif);
    const int k = periodo == Periodo::Settimanale ? 52 : periodo == Periodo::Mensile ? 12 : 1;
    // With first year 2020, month 3 of 2022 falls at (2022 - 2020) × 12 + 3 = 27, so the months of
    // successive years follow on without overlapping.
    riga.asseX = (anno - primoAnno) * k + riga.nRif;
    return riga;
}

EsitoAzzeramento AzzeraGiacenza(TDati &dati, int codArt, int deposito, double gia, bool tuttiIDepositi)
{
    if (!HaCodiceFornitore(*dati.Database2, codArt)) return EsitoAzzeramento::SenzaCodice;
    // Zeroed meanwhile by another workstation: refused before a number is taken.
    const QVariant giacenza =
        tuttiIDepositi
            ? dati.Database2->SelectValue(QStringLiteral("EXECUTE PROCEDURE GIACENZA(?)"), {codArt})
            : dati.Database2->SelectValue(QStringLiteral("EXECUTE PROCEDURE GIADEP(?, ?)"),
                                          {codArt, deposito});
    // A null result converts to 0 and is refused as well.
    if (giacenza.toDouble() == 0) throw ErroreInventario(false, GiacenzaGiaAzzerata);
    DocumentoInventario documento;
    documento.data = QDate::currentDate();
    documento.calcola.clear(); // the model's RegistraMagazzino
    // The grid's figure may be stale: the posting zeroes the stock it reads itself.
    documento.righe = {RigaInventario{codArt, deposito, -gia, QString(), true, tuttiIDepositi}};
    RegistraInventario(dati, documento);
    return EsitoAzzeramento::Azzerata;
}

} // namespace warehouse
