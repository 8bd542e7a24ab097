/*
 * Decides which saved profile governs the run and copies it into the workstation's own row. LogIn
 * picks a row with LocateStartProfile, asks for a name and password when needed, then hands the
 * same dataset to CopyProfileToWorkstation and FlagsOf. The choice travels as the current row of
 * the profiles dataset, so nothing may move that cursor between the choice and the last read.
 * GiveStartingProfile stands apart: it fills a workstation row that no profile or configuration
 * has touched yet.
 */
#include "shell/Login.h"

#include "platform/db/Dataset.h"
#include "shell/CopiaSicurezza.h"
#include "shell/Password.h"

namespace shell {

namespace {

// The four column lists drive CopyProfileToWorkstation: a column is copied only if it is named in
// one of them, it has the same name in both datasets, and the list it stands in decides the type
// it is read as. A new profile column therefore has to be added to the list of its type.
const char *const TextColumns[] = {"Nome",
                                   "Mod_Pref",
                                   "RicercaA",
                                   "ProceduraBackup",
                                   "CartellaPredefinita",
                                   "ModelloCassa",
                                   "PosTipoRS",
                                   "PosTxDati",
                                   "PosRxDati",
                                   "PosOutput",
                                   "PosInput",
                                   "ModelloVendite",
                                   "PathChiusure",
                                   "PosParamTx",
                                   "PosParamRx",
                                   "ModelloBilancia",
                                   "BilTxDati",
                                   "BilRxDati",
                                   "BilOutput",
                                   "BilInput",
                                   "ModelloVenditeBil",
                                   "PathChiusureBil",
                                   "BilParamTx",
                                   "BilParamRx",
                                   "PosRxScontrino",
                                   "PosScontrino",
                                   "PosParamScontrino",
                                   "InformazioniScontrino",
                                   "LettoreOttico"};

const char *const DateColumns[] = {"Inizio_Ric", "Fine_Ric"};

const char *const IntegerColumns[] = {
    "AnnoCorrente", "AliquotaIvaStandard", "ClienteInterno", "PortaCassa", "BaudCassa", "PosNrCasse",
    "PosListino1",  "PosListino2",         "StartCol",       "StartRow",   "StartWidth"};

// Unlike the other lists, these columns do not carry a null across: whatever is not yes in the
// profile is written as false. CalcoloAutomatico is among them, so a copied profile also fills the
// column by which GiveStartingProfile recognises an untouched row.
const char *const BooleanColumns[] = {"VendConIva",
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
                                      "DettaglioScontrino",
                                      "PosManut",
                                      "PosBatch",
                                      "CostoFIFO",
                                      "CalcoloAutomatico",
                                      "Informazioni",
                                      "CostoFIFOBil",
                                      "IdScontrino",
                                      "ProponiUltimo"};

QString Name(const char *column)
{
    return QString::fromLatin1(column);
}

bool Yes(const db::Dataset &dataset, const char *column)
{
    return dataset.FieldByName(Name(column)).IsYes();
}

// The first profile that restricts stock handling, else the workstation's last profile. An empty
// last name is looked up too: "Salva" in the configuration stores a workstation that was never
// named as a profile without a name, and that profile is the workstation's own.
bool LocateStartProfile(db::Dataset &profiles, const QString &lastName)
{
    // Returning from inside the loop leaves the cursor on the restricting profile, which outranks
    // the last name even when that one exists too: with "Banco" as last name and a restricted
    // "Cassa" in the table, "Cassa" is taken.
    for (profiles.First(); !profiles.Eof(); profiles.Next()) {
        if (Yes(profiles, "BloccoMag")) return true;
    }
    return profiles.Locate(QStringLiteral("Nome"), lastName);
}

// Works on the row the caller has just located, both to read the stored password and to write its
// replacement.
bool CheckTypedPassword(db::Dataset &profiles, const QString &typed)
{
    db::Field &password = profiles.FieldByName(QStringLiteral("Pswrd"));
    switch (CheckPassword(password.AsString(), typed)) {
    case PasswordCheck::Refused:
        return false;
    case PasswordCheck::Accepted:
        return true;
    // The typed text has already been accepted here, so its hash stands for the same password and
    // the user notices no change. The write goes to the saved profile, not to the workstation row.
    case PasswordCheck::AcceptedRehash:
        profiles.Edit();
        password.SetValue(HashPassword(typed));
        profiles.Post();
        return true;
    }
    // Reached only by a value outside the three cases, which counts as refused.
    return false;
}

} // namespace

PermissionFlags FlagsOf(const db::Dataset &profile)
{
    PermissionFlags flags;
    flags.bloccoAnagraficaArticoli = Yes(profile, "BloccoAnagraficaArticoli");
    flags.bloccoModelli = Yes(profile, "BloccoModelli");
    flags.visualizzaModelli = Yes(profile, "VisualizzaModelli");
    flags.bloccoChiusura = Yes(profile, "BloccoChiusura");
    flags.bloccoListiniArticoli = Yes(profile, "BloccoListiniArticoli");
    flags.bloccaDistinta = Yes(profile, "BloccaDistinta");
    flags.bloccoTx = Yes(profile, "BloccoTx");
    flags.bloccoMag = Yes(profile, "BloccoMag");
    return flags;
}

void CopyProfileToWorkstation(const db::Dataset &profile, db::Dataset &workstation)
{
    // A null is carried over as null instead of being skipped, so a value left by an earlier
    // profile is cleared and later IsNull tests still tell unset from set.
    for (const char *column : TextColumns) {
        const db::Field &source = profile.FieldByName(Name(column));
        workstation.FieldByName(Name(column))
            .SetValue(source.IsNull() ? QVariant() : QVariant(source.AsString()));
    }
    for (const char *column : DateColumns) {
        const db::Field &source = profile.FieldByName(Name(column));
        workstation.FieldByName(Name(column))
            .SetValue(source.IsNull() ? QVariant() : QVariant(source.AsDate()));
    }
    for (const char *column : IntegerColumns) {
        const db::Field &source = profile.FieldByName(Name(column));
        workstation.FieldByName(Name(column))
            .SetValue(source.IsNull() ? QVariant() : QVariant(source.AsInteger()));
    }
    for (const char *column : BooleanColumns)
        workstation.FieldByName(Name(column)).SetAsBoolean(Yes(profile, column));
}

void GiveStartingProfile(db::Dataset &workstation)
{
    // A null CalcoloAutomatico marks a row that was never configured. The column is filled below
    // with the other values, so later starts return here and do not fill in again what the user
    // has since emptied.
    if (workstation.IsEmpty() || !workstation.FieldByName(QStringLiteral("CalcoloAutomatico")).IsNull())
        return;
    workstation.Edit();
    try {
        workstation.FieldByName(QStringLiteral("CalcoloAutomatico")).SetAsBoolean(true);
        // A new workstation is told about a customer's open order when it types the article.
        workstation.FieldByName(QStringLiteral("MostraFinestraOrdine")).SetAsBoolean(true);
        // From here on only gaps are filled: a value already present stays, even though the row
        // counts as unconfigured.
        if (workstation.FieldByName(QStringLiteral("RicercaA")).AsString().isEmpty())
            workstation.FieldByName(QStringLiteral("RicercaA"))
                .SetAsString(QStringLiteral("Codice Articolo"));
        // "Sicurezza Dati" works from the first day, with the procedure that comes with the program.
        if (workstation.FieldByName(QStringLiteral("ProceduraBackup")).AsString().isEmpty())
            workstation.FieldByName(QStringLiteral("ProceduraBackup")).SetAsString(ComandoCopiaSicurezza());
        // The search period every period field starts from: the current year, so that "Solo
        // periodo" opens on two dates instead of two empty fields.
        const int anno = QDate::currentDate().year();
        // Run in 2031, this gives 1 January 2031 to 31 December 2031. The dates are stored in the
        // row and this method does not move them on in later years.
        if (workstation.FieldByName(QStringLiteral("Inizio_Ric")).IsNull())
            workstation.FieldByName(QStringLiteral("Inizio_Ric")).SetAsDate(QDate(anno, 1, 1));
        if (workstation.FieldByName(QStringLiteral("Fine_Ric")).IsNull())
            workstation.FieldByName(QStringLiteral("Fine_Ric")).SetAsDate(QDate(anno, 12, 31));
        workstation.Post();
    } catch (...) {
        // Cancel takes the row out of edit state, so a failed write leaves no half-filled row
        // pending for whoever uses the dataset next.
        workstation.Cancel();
        throw;
    }
}

std::optional<PermissionFlags> LogIn(db::Dataset &profiles, db::Dataset &workstation,
                                     const AskCredentials &ask)
{
    // Before the first profile is saved there is nobody to recognise: the workstation runs
    // with its own profile and no restriction.
    if (profiles.IsEmpty()) return PermissionFlags{};
    // Read before the copy, which overwrites Nome with the name of the accepted profile.
    const QString lastName = workstation.FieldByName(QStringLiteral("Nome")).AsString();
    const bool found = LocateStartProfile(profiles, lastName);
    if (!found || Yes(profiles, "Login")) {
        const Credentials typed = ask(lastName);
        // The name typed may differ from the profile found above. Locate moves the cursor to it,
        // and that row then supplies the password, the copied values and the flags. Both refusals
        // return before Edit, so the workstation row stays untouched.
        if (!profiles.Locate(QStringLiteral("Nome"), typed.name)) return std::nullopt;
        if (!CheckTypedPassword(profiles, typed.password)) return std::nullopt;
    }
    workstation.Edit();
    try {
        CopyProfileToWorkstation(profiles, workstation);
        workstation.Post();
    } catch (...) {
        workstation.Cancel();
        throw;
    }
    return FlagsOf(profiles);
}

} // namespace shell
