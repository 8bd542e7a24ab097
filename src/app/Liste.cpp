#include "app/Liste.h"

#include "app/Dati.h"
#include "platform/db/Dataset.h"
#include "platform/ui/LookupList.h"

#include <QCoreApplication>
#include <QList>
#include <QTimer>

namespace app {

namespace {

bool TabellaCodici(const TDati &dati, const db::Dataset *lista)
{
    const db::Dataset *const tabelle[] = {dati.Reparti, dati.Misure,    dati.Imballi,    dati.Posizioni,
                                          dati.CodMag,  dati.Depositi,  dati.Iva,        dati.Pagamenti,
                                          dati.Divise,  dati.Mastri,    dati.Sottoconti, dati.Tariffe,
                                          dati.Lavori,  dati.Calendario};
    for (const db::Dataset *tabella : tabelle)
        if (tabella == lista) return true;
    return false;
}

// The lists read again in the current user action: a form with several look-ups over one list
// reads it once.
QList<const db::Dataset *> &Rilette()
{
    static QList<const db::Dataset *> rilette;
    return rilette;
}

void ListaInUso(db::Dataset &lista)
{
    // A list not opened yet is read when its opener opens it.
    if (Dati == nullptr || !lista.Active() || !TabellaCodici(*Dati, &lista) || Rilette().contains(&lista))
        return;
    if (Rilette().isEmpty()) QTimer::singleShot(0, QCoreApplication::instance(), [] { Rilette().clear(); });
    Rilette().append(&lista);
    RileggiListe({&lista});
}

} // namespace

void RileggiListe(std::initializer_list<db::Dataset *> liste)
{
    for (db::Dataset *lista : liste) {
        if (!lista->Active())
            lista->Open();
        else if (lista->State() == db::DataSetState::Browse)
            lista->Refresh();
    }
}

void RileggiCodiciInUso()
{
    ui::LookupList::BeforeBind = ListaInUso;
}

} // namespace app
