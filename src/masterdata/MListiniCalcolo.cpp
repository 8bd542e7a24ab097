#include "masterdata/MListiniCalcolo.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

#include <QHash>

#include <cmath>

namespace masterdata {

namespace {

Money M(double value)
{
    return Money::FromDouble(value);
}

Money Assoluto(Money value)
{
    return value < Money() ? -value : value;
}

// Amount less two percentage discounts and an amount off, spread over the free pieces.
Money Netto(double prezzo, double sconto1, double sconto2, double valore, double pezzi, double omaggio)
{
    Money netto = M(prezzo);
    netto = netto - netto * (sconto1 / 100);
    netto = netto - netto * (sconto2 / 100);
    netto = netto - M(valore);
    if (pezzi + omaggio > 0) netto = netto * (pezzi / (pezzi + omaggio));
    return netto;
}

void Esegui(QSqlQuery &query, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i)
        query.bindValue(i, params.at(i));
    if (!query.exec()) throw db::ServerError(query.lastError());
}

QString DivisaRiga(const QVariant &value, const QString &azienda)
{
    const QString divisa = value.toString().trimmed();
    return divisa.isEmpty() ? azienda : divisa;
}

// The currencies of a run, read once each: a run converts every article's price, mostly
// between the same two currencies. Conversions follow TDati::Cambia: the source must exist, a
// missing target converts at rate 1 without decimals.
class Cambi {
public:
    double Cambia(const QString &da, const QString &a, double importo)
    {
        return app::Cambia(importo, Divisa(da, true), Divisa(a, false));
    }

private:
    const app::Divisa &Divisa(const QString &code, bool required)
    {
        auto it = m_divise.constFind(code);
        if (it == m_divise.constEnd()) {
            QSqlQuery row = Dati->Database2->Run(
                QStringLiteral("select cambio, decimali from divise where div=?"), {code});
            Voce voce{app::Divisa{code, 1, 0}, db::Avanti(row)};
            if (voce.esiste) {
                if (row.value(0).isNull())
                    throw db::Error(
                        QStringLiteral("La divisa \"%1\" non ha un cambio: impossibile convertire l'importo.")
                            .arg(code));
                voce.divisa = app::Divisa{code, row.value(0).toDouble(), row.value(1).toInt()};
            }
            it = m_divise.insert(code, voce);
        }
        if (required && !it->esiste)
            throw db::Error(
                QStringLiteral("La divisa \"%1\" non esiste nella tabella delle divise.").arg(code));
        return it->divisa;
    }
    struct Voce {
        app::Divisa divisa;
        bool esiste = false;
    };
    QHash<QString, Voce> m_divise;
};

} // namespace

int NumeroListino(const QString &testo)
{
    bool ok = false;
    const int numero = testo.trimmed().toInt(&ok);
    return ok && numero != 0 ? numero : 1;
}

Money ArrotondaPrezzo(Money prezzo, const ParametriListino &p)
{
    double valore = prezzo.ToDouble();
    switch (p.arrotondamento) {
    case Arrotondamento::Nessuno:
        return prezzo;
    case Arrotondamento::CifreIntere: {
        const double passo = 10.0 * p.cifreIntere;
        return M(std::nearbyint(valore / passo + (p.eccesso ? 0.5 : 0)) * passo);
    }
    case Arrotondamento::CifreDecimali: {
        // The step is 1 / (10 x d), as "Cifre Intere" steps by 10 x k.
        const int d = p.cifreDecimali;
        if (p.eccesso) valore += 5 / std::pow(10.0, d + 1);
        if (d > 0) valore = M(valore * 10 * d).ToDouble();
        valore = std::nearbyint(valore);
        if (d > 0) valore /= 10 * d;
        return M(valore);
    }
    }
    return prezzo;
}

PrezzoCalcolato CalcolaPrezzo(Money costo, Money vendita, double aliquota, const ParametriListino &p,
                              Money venditaIvaCompresa)
{
    PrezzoCalcolato risultato;
    const Money base = p.base == BaseCalcolo::ListinoVendita ? vendita : costo;
    const double fattoreIva = (aliquota + 100) / 100;
    // A sale list raised or lowered: the price the shop types (with VAT where the workstation
    // enters prices with VAT) is the one changed, kept in cents, and the other follows from it.
    // Changing the derived one instead and recomputing the typed one from it (kept to a few
    // decimals) would turn 1,20 into 1,1956 at 0 %.
    if (p.base == BaseCalcolo::ListinoVendita && p.operazione != Operazione::CessioneRicarica) {
        const bool daIvaCompresa = p.vendConIva && venditaIvaCompresa > Money();
        const double fattore =
            p.operazione == Operazione::Aumenta ? (p.valore + 100) / 100 : (100 - p.valore) / 100;
        Money prezzo = daIvaCompresa ? venditaIvaCompresa : vendita;
        // At 0 % the price stays as typed, whatever its decimals.
        if (fattore != 1)
            prezzo =
                Money::FromDouble(RoundHalfAwayFromZero(Assoluto(prezzo * fattore).ToDouble(), p.decimali));
        if (daIvaCompresa) {
            risultato.digitato = Digitato::IvaCompresa;
            risultato.ic = ArrotondaPrezzo(prezzo, p);
            risultato.ie = risultato.ic / fattoreIva;
        } else if (p.vendConIva && p.arrotondamento != Arrotondamento::Nessuno) {
            // A row without its price with VAT: the rounding still goes to the price entered.
            risultato.digitato = Digitato::IvaCompresa;
            risultato.ic = ArrotondaPrezzo(prezzo * fattoreIva, p);
            risultato.ie = risultato.ic / fattoreIva;
        } else {
            risultato.ie = ArrotondaPrezzo(prezzo, p);
            risultato.ic = risultato.ie * fattoreIva;
        }
        return risultato;
    }
    Money ie;
    switch (p.operazione) {
    case Operazione::Aumenta:
        ie = Assoluto(base * ((p.valore + 100) / 100));
        break;
    case Operazione::Diminuisci:
        ie = Assoluto(base * ((100 - p.valore) / 100));
        break;
    case Operazione::CessioneRicarica: {
        Money ricarica;
        if (!costo.IsZero()) ricarica = M((vendita - costo).ToDouble() / costo.ToDouble() * 100);
        ricarica = ricarica - ricarica * (p.valore / 100);
        if (ricarica < M(p.ricaricaMinima)) {
            ricarica = M(p.ricaricaMinima);
            risultato.correzioneMinimo = true;
        }
        if (ricarica > M(p.ricaricaMassima)) {
            ricarica = M(p.ricaricaMassima);
            risultato.correzioneMassimo = true;
        }
        ie = Assoluto(costo * ((ricarica.ToDouble() + 100) / 100));
        break;
    }
    }
    Money ic = ie * fattoreIva;
    if (p.arrotondamento != Arrotondamento::Nessuno) {
        if (p.vendConIva) {
            risultato.digitato = Digitato::IvaCompresa;
            ic = ArrotondaPrezzo(ic, p);
            ie = ic / fattoreIva;
        } else {
            ie = ArrotondaPrezzo(ie, p);
            ic = ie * fattoreIva;
        }
    }
    risultato.ie = ie;
    risultato.ic = ic;
    return risultato;
}

RiepilogoListino CalcolaListino(db::Dataset &articoli, const ParametriListino &parametri,
                                const std::function<void(const QString &, int)> &avanzamento)
{
    db::Database &main = *Dati->Database2;
    const QString divisaAzienda = app::Setting(QStringLiteral("DIVISA"));
    ParametriListino p = parametri;
    if (!app::SettingValue(QStringLiteral("DECIMALI")).isNull())
        p.decimali = app::SettingInteger(QStringLiteral("DECIMALI"));
    const QDateTime oggi(QDate::currentDate(), QTime(0, 0));
    RiepilogoListino riepilogo;
    Cambi cambi;
    {
        // The editors' pending rows are committed with the list as they always were, first.
        db::Transaction transazione(main, db::Transaction::Pending::CommitFirst);
        QSqlQuery acquisti = main.Prepare(QStringLiteral("execute procedure ACQUISTI(?, ?, ?)"));
        QSqlQuery gruppo = main.Prepare(QStringLiteral("execute procedure CODICEBARRE(?, 'Gruppo')"));
        QSqlQuery listFor = main.Prepare(QStringLiteral(
            "select first 1 prezzoie, sconto1, sconto2, scontosoldiie, lottomin, qntomaggio, spese, "
            "divisa, cod_alt from listfor where cod_art=? and id_for=?"));
        QSqlQuery listBase = main.Prepare(QStringLiteral(
            "select first 1 prezzoie, sconto1, sconto2, valoreie, nxm, qntomaggio, divisa, cod_alt, "
            "cod_per, prezzoic, valoreic from listcli where cod_art=? and listino=? order by id_for, "
            "cod_per"));
        QSqlQuery listTarget =
            main.Prepare(QStringLiteral("select first 1 catalogo, prezzoie, prezzoic from listcli where "
                                        "cod_art=? and listino=? and id_for='' and cod_per=0"));
        // A base row without a supplier code (0) leaves the target row's own code as it is.
        QSqlQuery aggiorna = main.Prepare(QStringLiteral(
            "update listcli set listino=?, cod_art=?, cod_alt=coalesce(nullif(cast(? as integer), 0), "
            "cod_alt), divisa=?, ultvar=?, prezzoie=?, prezzoic=?, cod_per=? where catalogo=?"));
        QSqlQuery aggiungi =
            main.Prepare(QStringLiteral("insert into listcli (listino, cod_art, cod_alt, divisa, ultvar, "
                                        "prezzoie, prezzoic, cod_per, id_for, nxm, "
                                        "sconto1, sconto2, qntomaggio, valoreic, valoreie, tabella) values "
                                        "(?,?,?,?,?,?,?,?,'',1,0,0,0,0,0,0)"));

        int posizione = 0;
        for (articoli.First(); !articoli.Eof(); articoli.Next()) {
            const int codArt = articoli[QStringLiteral("COD_ART")].AsInteger();
            const double aliquota = articoli[QStringLiteral("ALI_IVA")].AsFloat();
            if (avanzamento) avanzamento(articoli[QStringLiteral("DESCRIZ")].AsString(), posizione);
            ++posizione;
            Money costo, vendita, venditaIvaCompresa;
            int codAlt = 0;
            bool rigaBase = false; // the article has a normal row in the base list

            switch (p.base) {
            case BaseCalcolo::CostoUltimo:
            case BaseCalcolo::CostoScorte: {
                const double giacenza = p.base == BaseCalcolo::CostoUltimo ? 1 : Dati->Giacenza(codArt);
                Esegui(acquisti, {codArt, giacenza, QDate::currentDate()});
                if (db::Avanti(acquisti)) {
                    const double quantita = acquisti.value(5).toDouble();
                    if (quantita != 0) costo = M(std::fabs(acquisti.value(0).toDouble() / quantita));
                }
                acquisti.finish();
                break;
            }
            case BaseCalcolo::CostoGruppo: {
                Esegui(gruppo, {codArt});
                const QString codice = db::Avanti(gruppo) ? gruppo.value(0).toString() : QString();
                gruppo.finish();
                Esegui(listFor, {codArt, codice});
                if (db::Avanti(listFor)) {
                    Money netto = Netto(listFor.value(0).toDouble(), listFor.value(1).toDouble(),
                                        listFor.value(2).toDouble(), listFor.value(3).toDouble(),
                                        listFor.value(4).toDouble(), listFor.value(5).toDouble());
                    netto = netto + netto * (listFor.value(6).toDouble() / 100);
                    if (netto > Money())
                        costo = M(cambi.Cambia(DivisaRiga(listFor.value(7), divisaAzienda), divisaAzienda,
                                               netto.ToDouble()));
                    codAlt = listFor.value(8).toInt();
                }
                listFor.finish();
                break;
            }
            case BaseCalcolo::ListinoVendita:
                break;
            }

            Esegui(listBase, {codArt, p.listinoBase});
            if (db::Avanti(listBase) && listBase.value(8).toInt() == 0) {
                const Money netto = Netto(listBase.value(0).toDouble(), listBase.value(1).toDouble(),
                                          listBase.value(2).toDouble(), listBase.value(3).toDouble(),
                                          listBase.value(4).toDouble(), listBase.value(5).toDouble());
                // A price in the company currency is taken as stored: converting it would round
                // the derived one to cents, and a run at 0 % would change it.
                const QString divisaBase = DivisaRiga(listBase.value(6), divisaAzienda);
                const auto converti = [&](Money importo) {
                    return divisaBase == divisaAzienda
                               ? importo
                               : M(cambi.Cambia(divisaBase, divisaAzienda, importo.ToDouble()));
                };
                if (netto > Money()) vendita = converti(netto);
                const Money nettoIc = Netto(listBase.value(9).toDouble(), listBase.value(1).toDouble(),
                                            listBase.value(2).toDouble(), listBase.value(10).toDouble(),
                                            listBase.value(4).toDouble(), listBase.value(5).toDouble());
                if (netto > Money() && nettoIc > Money()) venditaIvaCompresa = converti(nettoIc);
                codAlt = listBase.value(7).toInt();
                rigaBase = true;
            }
            listBase.finish();

            const PrezzoCalcolato prezzo = CalcolaPrezzo(costo, vendita, aliquota, p, venditaIvaCompresa);
            if (prezzo.correzioneMinimo) ++riepilogo.correzioniMinimo;
            if (prezzo.correzioneMassimo) ++riepilogo.correzioniMassimo;
            // An article typed with its sale price and no supplier code has its base row under
            // code 0: its new row follows that row, as an article with a code follows its code.
            bool scritto = false;
            QVariant catalogo;
            if (prezzo.ie > Money() && (codAlt > 0 || rigaBase)) {
                Esegui(listTarget, {codArt, p.scriviSu});
                Money attuale; // the target row's price the new ones follow from
                if (db::Avanti(listTarget)) {
                    catalogo = listTarget.value(0);
                    attuale =
                        M(listTarget.value(prezzo.digitato == Digitato::IvaCompresa ? 2 : 1).toDouble());
                }
                listTarget.finish();
                const Money nuovo = prezzo.digitato == Digitato::IvaCompresa ? prezzo.ic : prezzo.ie;
                // A price that stays as it is is no change: neither the row nor its date of
                // change is touched, so labels and tills do not take it again.
                scritto = catalogo.isNull() || p.promozione != 0 || nuovo != attuale;
            }
            if (scritto) {
                const QVariantList valori{p.scriviSu,           codArt,      codAlt,
                                          divisaAzienda,        oggi,        prezzo.ie.ToDouble(),
                                          prezzo.ic.ToDouble(), p.promozione};
                if (catalogo.isNull()) {
                    Esegui(aggiungi, valori);
                } else {
                    Esegui(aggiorna, valori + QVariantList{catalogo});
                }
            } else {
                ++riepilogo.nulle;
            }
            ++riepilogo.elaborati;
        }
        transazione.Commit();
    }
    riepilogo.selezionati = riepilogo.elaborati;
    return riepilogo;
}

} // namespace masterdata
