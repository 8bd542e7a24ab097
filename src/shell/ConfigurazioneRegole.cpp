/*
 * Free functions that hold no state between calls: the caller passes in the datasets, lists or
 * inputs they work on, and the few static tables are constant. Loading a profile takes two steps
 * in order, since ProfiloDaCaricare moves the PREFERITI cursor to the permitted row and
 * CaricaProfilo then copies whatever row the cursor is on. SalvaProfilo goes the other way, driven
 * by the column tables below. NuovoProfilo and AnyProfileHasPassword scan the same dataset but put
 * its cursor back, so they can be called between those steps. The two cleanup functions run stored
 * procedures on separate databases.
 */
#include "shell/ConfigurazioneRegole.h"

#include "app/Dati.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "shell/Login.h"
#include "shell/Password.h"

#include <QDateTime>
#include <QSqlQuery>

#include <cmath>

namespace shell {

namespace {

// The workstation profile's columns that "Salva" writes into PREFERITI.
const char *const SavedTexts[] = {
    "Mod_Pref",     "RicercaA",          "ProceduraBackup",       "CartellaPredefinita", "PosRxScontrino",
    "PosScontrino", "PosParamScontrino", "InformazioniScontrino", "LettoreOttico",       "UserMail"};
// Each table fixes the accessor its columns are read with. A name is used unchanged on both
// datasets, so a column added here must exist in the workstation profile and in PREFERITI.
const char *const SavedDates[] = {"Inizio_Ric", "Fine_Ric"};
const char *const SavedIntegers[] = {"AnnoCorrente", "AliquotaIvaStandard", "ClienteInterno", "StartCol",
                                     "StartRow",     "StartWidth",          "Timeout"};
// These are read as booleans from the workstation profile but written as "S" or "N". They bypass
// ValueOrNull, so a saved profile never gets a null in them.
const char *const SavedBooleans[] = {"VendConIva",
                                     "AcqConIva",
                                     "MenuDx",
                                     "MenuSx",
                                     "Butt1",
                                     "Butt2",
                                     "Butt3",
                                     "Butt4",
                                     "Butt5",
                                     "Butt6",
                                     "Butt7",
                                     "Butt8",
                                     "Butt9",
                                     "NuovaPaginaProgramma",
                                     "AvvisaPagamenti",
                                     "PrioritaAnnotazioni",
                                     "NuovaPaginaSettimana",
                                     "DocumentiSospesi",
                                     "CompattaRicerca",
                                     "PrezziFiniti",
                                     "MostraFinestraOrdine",
                                     "ColonnaCodice",
                                     "EspandiRicerca",
                                     "StampaDecisioneOrdine",
                                     "CambioProgressivo",
                                     "AvviaRicerca",
                                     "CursoreDocumento",
                                     "ForzaVisualizzazione",
                                     "RicercaVeloce",
                                     "RicercaSupporto",
                                     "PrezzoDivisa2",
                                     "CalcoloAutomatico",
                                     "Informazioni",
                                     "IdScontrino",
                                     "ProponiUltimo"};

QString Name(const char *column)
{
    return QString::fromLatin1(column);
}

// Keeps an unset column unset, where the typed accessor alone would have to yield some value such
// as a number or a text. The caller has already evaluated the accessor by then; for a null field
// its result is simply dropped.
QVariant ValueOrNull(const db::Field &field, const QVariant &value)
{
    return field.IsNull() ? QVariant() : value;
}

} // namespace

QString ExBoolean(bool value)
{
    return value ? QStringLiteral("S") : QStringLiteral("N");
}

const QStringList &ConfigTabTitles()
{
    // The blanks around " File Supporto" and " Internet " are part of the titles. Code that looks
    // a tab up by name has to trim them or use the same spelling.
    static const QStringList titles = {QStringLiteral("Identificazione"),
                                       QStringLiteral("Primanota"),
                                       QStringLiteral("Preferenze"),
                                       QStringLiteral("Progressivi"),
                                       QStringLiteral("Divise"),
                                       QStringLiteral("Articoli"),
                                       QStringLiteral("Impostazioni Avanzate"),
                                       QStringLiteral("Impostazione Pagina"),
                                       QStringLiteral("Predisposizioni"),
                                       QStringLiteral("Installazione Moduli"),
                                       QStringLiteral("Ordini e Impegnativi"),
                                       QStringLiteral("Gestione Distinte"),
                                       QStringLiteral(" File Supporto"),
                                       QStringLiteral(" Internet "),
                                       QStringLiteral("E-Commerce"),
                                       QStringLiteral("Assistenza Tecnica"),
                                       QStringLiteral("Affiliazione"),
                                       QStringLiteral("Abilitazioni"),
                                       QStringLiteral("Gestione Libri"),
                                       QStringLiteral("Agenti e Rappresentanti"),
                                       QStringLiteral("Gestione Cassa"),
                                       QString::fromUtf8("Tracciabilità"),
                                       QStringLiteral("Gestione Risorse"),
                                       QStringLiteral("Catalogo Prodotti"),
                                       QStringLiteral("AC Nielsen")};
    return titles;
}

bool ConfigTabVisible(const QString &title, const ConfigTabInputs &inputs)
{
    static const QList<std::pair<QString, QString>> switches = {
        {QStringLiteral("E-Commerce"), QStringLiteral("GestioneCommercio")},
        {QStringLiteral("Assistenza Tecnica"), QStringLiteral("GestioneAssistenza")},
        {QStringLiteral("Affiliazione"), QStringLiteral("GestioneAffiliati")},
        {QStringLiteral("Gestione Libri"), QStringLiteral("GestioneLibri")},
        {QString::fromUtf8("Tracciabilità"), QStringLiteral("Tracciabilita")},
        {QStringLiteral("Gestione Risorse"), QStringLiteral("GestionePersonale")},
        {QStringLiteral("AC Nielsen"), QStringLiteral("AcNielsen")},
    };
    // The comparison is exact, so a title changed in ConfigTabTitles must change here too, or its
    // tab falls through to the final return and is shown regardless of its flag. Without a
    // settingYes function these tabs stay hidden.
    for (const auto &[tab, column] : switches)
        if (title == tab) return inputs.settingYes && inputs.settingYes(column);
    if (title == QLatin1String("Abilitazioni") || title == QLatin1String("Gestione Cassa"))
        return inputs.profileHasPassword;
    return true;
}

bool AbilitazioniButtonAllowed(bool abilitazioniTabVisible, bool anyProfileHasPassword)
{
    return abilitazioniTabVisible || !anyProfileHasPassword;
}

// The height test works on the already reduced height. A 400x300 picture first becomes 200x150,
// then 160x120. The second step can only narrow the width, so the 200 limit still holds, and a
// picture within both limits is returned as it is, never enlarged.
QSize ScaledLogo(QSize picture)
{
    int width = picture.width();
    int height = picture.height();
    if (width > 200) {
        height = int(std::lround(double(height) * 200.0 / width));
        width = 200;
    }
    if (height > 120) {
        width = int(std::lround(double(width) * 120.0 / height));
        height = 120;
    }
    return {width, height};
}

const QStringList &DefaultPageItems()
{
    static const QStringList items = {QStringLiteral("Ragione Sociale"),
                                      QStringLiteral("Indirizzo"),
                                      QStringLiteral("Citta"),
                                      QStringLiteral("Partita Iva"),
                                      QStringLiteral("CCIAA"),
                                      QStringLiteral("Telefono"),
                                      QStringLiteral("Fax"),
                                      QStringLiteral("Email"),
                                      QStringLiteral("Internet")};
    return items;
}

bool MoveToList(QStringList &available, int &availableSelected, QStringList &list)
{
    // Also covers an empty list and the -1 of no selection; nothing is touched in that case.
    if (availableSelected < 0 || availableSelected >= available.size()) return false;
    list.append(available.takeAt(availableSelected));
    // The index stays where it was and so now marks the item that followed the one taken, letting
    // repeated clicks move successive items. Taking the last of three items changes it from 2 to
    // 1, and taking the only item gives -1.
    if (availableSelected >= available.size()) availableSelected = int(available.size()) - 1;
    return true;
}

bool MoveToAvailable(QStringList &list, int &selected, QStringList &available)
{
    // The same move with the roles swapped, so a returned item goes to the end of the available
    // list and not to its former place.
    return MoveToList(list, selected, available);
}

bool MoveUp(QStringList &list, int &selected)
{
    if (selected <= 0 || selected >= list.size()) return false;
    list.swapItemsAt(selected, selected - 1);
    --selected;
    return true;
}

bool MoveDown(QStringList &list, int &selected)
{
    // With an empty list the upper bound is -1, so every index is refused before the swap.
    if (selected < 0 || selected >= list.size() - 1) return false;
    list.swapItemsAt(selected, selected + 1);
    ++selected;
    return true;
}

// Login and Pswrd are in none of the column tables, so saving over an existing profile keeps both,
// and a newly appended one gets neither from here. The cursor of `profiles` ends on the saved row,
// which is the row the returned flags are read from.
app::PermissionFlags SalvaProfilo(db::Dataset &workstation, db::Dataset &profiles)
{
    const QString name = workstation.FieldByName(QStringLiteral("Nome")).AsString();
    if (profiles.Locate(QStringLiteral("Nome"), name)) {
        profiles.Edit();
    } else {
        profiles.Append();
        profiles.FieldByName(QStringLiteral("Nome")).SetValue(name);
    }
    for (const char *column : SavedDates) {
        const db::Field &source = workstation.FieldByName(Name(column));
        profiles.FieldByName(Name(column)).SetValue(ValueOrNull(source, source.AsDate()));
    }
    for (const char *column : SavedTexts) {
        const db::Field &source = workstation.FieldByName(Name(column));
        profiles.FieldByName(Name(column)).SetValue(ValueOrNull(source, source.AsString()));
    }
    for (const char *column : SavedIntegers) {
        const db::Field &source = workstation.FieldByName(Name(column));
        profiles.FieldByName(Name(column)).SetValue(ValueOrNull(source, source.AsInteger()));
    }
    for (const char *column : SavedBooleans)
        profiles.FieldByName(Name(column))
            .SetValue(ExBoolean(workstation.FieldByName(Name(column)).AsBoolean()));
    profiles.Post();
    return FlagsOf(profiles);
}

app::PermissionFlags CaricaProfilo(db::Dataset &profiles, db::Dataset &workstation, const QString &name)
{
    // A dataset that is already being edited or appended to is left alone, so its pending changes
    // stay and the copy is written over them.
    if (workstation.IsEmpty())
        workstation.Append();
    else if (workstation.State() == db::DataSetState::Browse)
        workstation.Edit();
    CopyProfileToWorkstation(profiles, workstation);
    // Saved by "Salva" but not part of the login's copy.
    for (const char *column : {"UserMail", "Timeout"}) {
        const db::Field &source = profiles.FieldByName(Name(column));
        workstation.FieldByName(Name(column)).SetValue(source.IsNull() ? QVariant() : source.Value());
    }
    // Set after the copy so that the requested name stands, whatever the copied row brought.
    workstation.FieldByName(QStringLiteral("Nome")).SetValue(name);
    return FlagsOf(profiles);
}

std::optional<QString> ProfiloDaCaricare(db::Dataset &profiles, const QString &name,
                                         const AskProfilePassword &ask)
{
    // A blank name is refused before Locate runs, so the cursor does not move.
    if (name.trimmed().isEmpty() || !profiles.Locate(QStringLiteral("Nome"), name)) return std::nullopt;
    // Without the Login flag no password is asked for, even if the row holds one.
    if (!profiles.FieldByName(QStringLiteral("Login")).IsYes()) return name;
    // A missing `ask` function counts as a cancelled dialog, so a protected profile is refused.
    const std::optional<ProfileCredentials> typed = ask ? ask(name) : std::nullopt;
    if (!typed) return std::nullopt;
    // The profile finally named in the dialog is the one whose password and values apply.
    if (typed->name != name && !profiles.Locate(QStringLiteral("Nome"), typed->name)) return std::nullopt;
    // Read only after the second Locate, so it belongs to the row of the typed name. That row's
    // password is checked whatever its own Login flag says.
    db::Field &stored = profiles.FieldByName(QStringLiteral("Pswrd"));
    switch (CheckPassword(stored.AsString(), typed->password)) {
    case PasswordCheck::Refused:
        return std::nullopt;
    case PasswordCheck::AcceptedRehash:
        profiles.Edit();
        stored.SetValue(HashPassword(typed->password));
        profiles.Post();
        break;
    case PasswordCheck::Accepted:
        break;
    }
    // May differ from the `name` passed in; the caller should go on with this one, as the cursor
    // stands on its row.
    return typed->name;
}

bool NuovoProfilo(db::Dataset &profiles, const QString &name, const app::PermissionFlags &running)
{
    // Any flag that differs from the default set is enough to refuse.
    if (name.trimmed().isEmpty() || running != app::PermissionFlags{}) return false;
    const db::Bookmark position = profiles.GetBookmark();
    bool known = false;
    {
        db::DisabledControls quiet(profiles);
        // The match is tested only after Next has run, so the cursor has already left the matching
        // row when the loop ends. The bookmark is therefore needed even on an early stop.
        for (profiles.First(); !profiles.Eof() && !known; profiles.Next())
            known = profiles.FieldByName(QStringLiteral("Nome")).AsString() == name;
        if (position.IsValid()) profiles.GotoBookmark(position);
    }
    return !known;
}

void ImpostaNuovaPassword(db::Dataset &profiles, const QString &typed)
{
    // The edit never shows the stored password, so empty means nothing was typed. Hashing it would
    // replace the password with that of an empty text. Posting the row is left to the caller.
    if (typed.isEmpty()) return;
    profiles.FieldByName(QStringLiteral("Pswrd")).SetValue(HashPassword(typed));
}

bool AnyProfileHasPassword(db::Dataset &profiles)
{
    const db::Bookmark position = profiles.GetBookmark();
    bool found = false;
    {
        db::DisabledControls quiet(profiles);
        for (profiles.First(); !profiles.Eof() && !found; profiles.Next())
            found = !profiles.FieldByName(QStringLiteral("Pswrd")).AsString().isEmpty();
        // Restored while `quiet` is still alive, so the scan and the return to the old row both
        // fall within its scope.
        if (position.IsValid()) profiles.GotoBookmark(position);
    }
    return found;
}

void CompattaSupporto(TDati &dati, const std::function<void(const QString &, int, int)> &progress)
{
    struct Supplier {
        QString idCli;
        QString nominativo;
        QVariant ultList;
    };
    // The suppliers are read completely first, so the query on Database2 is finished before the
    // procedure calls on Database4 begin.
    QList<Supplier> suppliers;
    {
        QSqlQuery rows = dati.Database2->Run(
            QStringLiteral("select id_cli,nominativo,ult_list from fornitori order by nominativo"));
        while (db::Avanti(rows))
            suppliers.append({rows.value(0).toString(), rows.value(1).toString(), rows.value(2)});
    }
    int done = 0;
    for (const Supplier &supplier : suppliers) {
        // Counted before the date check, so progress also covers skipped suppliers and reaches the
        // total. With three suppliers, the second lacking a date, it reports 1, 2 and 3 of 3 while
        // the procedure runs twice.
        ++done;
        if (progress) progress(supplier.nominativo, done, int(suppliers.size()));
        if (supplier.ultList.isNull()) continue;
        dati.Database4->ExecSQL(QStringLiteral("EXECUTE PROCEDURE COMPATTA(?, ?)"),
                                {supplier.ultList.toDateTime(), supplier.idCli});
    }
}

void SvuotaCestino(TDati &dati, const QDateTime &limite)
{
    // Shares its name with the procedure called in CompattaSupporto, but this one is on Database1
    // and takes only the date.
    dati.Database1->ExecSQL(QStringLiteral("EXECUTE PROCEDURE COMPATTA(?)"), {limite});
}

} // namespace shell
