// The explorer's card commands that open windows of later folders through their hooks.
#include "app/Aggancio.h"
#include "app/ApertureArticolo.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "masterdata/Esplora.h"
#include "masterdata/Profilo.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Guarded.h"

#include <QAction>

namespace {

app::ArticoloEsplorato Scheda(db::Query &query)
{
    const auto campo = [&](const char *name) -> const db::Field & {
        return query.FieldByName(QLatin1String(name));
    };
    app::ArticoloEsplorato a;
    a.codArt = campo("COD_ART").AsInteger();
    a.codAlt = campo("COD_ALT").AsInteger();
    a.idArt = campo("ID_ART").AsString();
    a.idFor = campo("ID_FOR").AsString();
    a.descrizione = campo("DESCRIZ").AsString();
    a.codMis = campo("COD_MIS").AsInteger();
    a.codIva = campo("COD_IVA").AsInteger();
    a.codRep = campo("COD_REP").AsInteger();
    a.prezzoIC = campo("PREZZO").AsFloat();
    a.prezzoIE = campo("PREZZO2").AsFloat();
    a.formatoPrezzo = campo("PREZZO").DisplayFormat();
    return a;
}

} // namespace

void TFEsplora::BuildAperture()
{
    using app::ApertureArticolo;
    app::Aggancia(Informazioni1, bool(ApertureArticolo::InfoArticolo), this, [this] { InformazioniClick(); });
    app::Aggancia(Redditivita1, bool(ApertureArticolo::Redditivita), this, [this] { RedditivitaClick(); });
    const bool segnala = bool(ApertureArticolo::Segnala);
    app::Aggancia(Ordini1, segnala, this, [this] { SegnalaClick(true); });
    app::Aggancia(Impegnativi1, segnala, this, [this] { SegnalaClick(false); });
    app::Aggancia(Gestione1, bool(ApertureArticolo::NuovoDocumento), this, [this] { GestioneClick(); });
}

bool TFEsplora::SchedaCorrente() const
{
    return Query2->Active() && !Query2->IsEmpty();
}

void TFEsplora::InformazioniClick()
{
    if (!SchedaCorrente() || app::CurrentSession().flags.bloccoMag) return;
    app::ApertureArticolo::InfoArticolo(this, Query2->FieldByName(QStringLiteral("COD_ART")).AsInteger(),
                                        Query2->FieldByName(QStringLiteral("DESCRIZ")).AsString());
}

void TFEsplora::RedditivitaClick()
{
    if (!SchedaCorrente()) return;
    const app::ArticoloEsplorato articolo = Scheda(*Query2);
    if (articolo.codArt <= 0) return;
    app::ApertureArticolo::Redditivita(this, articolo);
}

void TFEsplora::SegnalaClick(bool ordine)
{
    if (!SchedaCorrente()) return;
    app::RichiestaArticolo richiesta;
    richiesta.ordine = ordine;
    richiesta.codArt = Query2->FieldByName(QStringLiteral("COD_ART")).AsInteger();
    richiesta.descrizione = Query2->FieldByName(QStringLiteral("DESCRIZ")).AsString();
    // The article's first code row, whatever its kind.
    richiesta.codAlt = Dati->Database2
                           ->SelectValue(QStringLiteral("select first 1 cod_alt from listfor where cod_art=? "
                                                        "order by cod_alt"),
                                         {richiesta.codArt})
                           .toInt();
    if (!ordine) richiesta.soggetto = masterdata::ProfiloIntero("ClienteInterno");
    app::ApertureArticolo::Segnala(this, richiesta);
}

void TFEsplora::GestioneClick()
{
    if (!SchedaCorrente()) return;
    const app::ArticoloEsplorato articolo = Scheda(*Query2);
    CodArtCorrente = articolo.codArt;
    app::ApertureArticolo::NuovoDocumento(this, articolo);
}

void TFEsplora::DocumentoChiuso(int)
{
    ui::Guarded([this] {
        SpinEdit1Change();
        if (Query2->Active()) Query2->Locate(QStringLiteral("COD_ART"), CodArtCorrente);
    });
}
