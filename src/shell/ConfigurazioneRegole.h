#pragma once

#include "app/Session.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TDati;
class QDateTime;

namespace db {
class Dataset;
}

// The rules of the configuration editor that need no widget: which tabs it shows, the logo
// preview size, the header and footer item lists, and the saving and loading of user profiles
// (PREFERITI) from and into the workstation profile (Preferiti.DB).
namespace shell {

// "S" for true, "N" for false.
QString ExBoolean(bool value);

// The 25 tab titles, in order.
const QStringList &ConfigTabTitles();

// What decides whether a tab is shown.
struct ConfigTabInputs {
    std::function<bool(const QString &column)> settingYes; // a PUNTATORI flag is "S"
    bool profileHasPassword = false;                       // the profile of the workstation has a password
};
bool ConfigTabVisible(const QString &title, const ConfigTabInputs &inputs);

// The caption-less button of "Installazione Moduli" opens "Abilitazioni" only where its tab
// rule allows it, or while no profile has a password yet (the only way to set the first one).
bool AbilitazioniButtonAllowed(bool abilitazioniTabVisible, bool anyProfileHasPassword);

// The logo preview's size: the picture's own, reduced to at most 200 wide and then 120 high,
// keeping the proportions (rounded).
QSize ScaledLogo(QSize picture);

// The items the header and footer lists start with when all three lists are empty.
const QStringList &DefaultPageItems();

// The four arrow buttons on the lists. `selected` is the selected index (-1: none) and follows
// the item moved; each returns false when nothing moved.
bool MoveToList(QStringList &available, int &availableSelected, QStringList &list);
bool MoveToAvailable(QStringList &list, int &selected, QStringList &available);
bool MoveUp(QStringList &list, int &selected);
bool MoveDown(QStringList &list, int &selected);

// Saves the workstation profile into PREFERITI under its Nome: edits the row of that name or
// appends one, copies the saved columns ("S"/"N" for booleans; not the device settings) and
// posts. Returns the profile's permission flags.
app::PermissionFlags SalvaProfilo(db::Dataset &workstation, db::Dataset &profiles);

// Copies the profile row on which `profiles` stands into the workstation profile under `name`
// (device settings included) and leaves the workstation profile in edit. Returns the profile's
// permission flags.
app::PermissionFlags CaricaProfilo(db::Dataset &profiles, db::Dataset &workstation, const QString &name);

struct ProfileCredentials {
    QString name;
    QString password;
};
// Asks for the password of a profile whose Login is "S", with its name proposed; nothing when
// the user cancelled.
using AskProfilePassword = std::function<std::optional<ProfileCredentials>(const QString &name)>;

// Moves `profiles` to the profile the user may load under `name`: the Login flag, the password
// and the values all come from the profile of that name (a name typed in the password dialog
// included). An unknown name, a cancelled dialog or a wrong password is refused (nullopt). A
// password still stored in the clear is replaced by its hash once accepted.
std::optional<QString> ProfiloDaCaricare(db::Dataset &profiles, const QString &name,
                                         const AskProfilePassword &ask);

// True when `name`, typed in "Nome Utente", names a profile still to be made: no profile has it
// and the running profile restricts nothing, so the workstation's own values may be saved under it
// without granting what a profile's flags take away. Nothing is loaded for such a name.
bool NuovoProfilo(db::Dataset &profiles, const QString &name, const app::PermissionFlags &running);

// Stores a new password typed in "Nuova Password" into the current profile row (in edit) as its
// hash; an empty text leaves the stored password as it is.
void ImpostaNuovaPassword(db::Dataset &profiles, const QString &typed);

// True when a profile row holds a password.
bool AnyProfileHasPassword(db::Dataset &profiles);

// Deletes the obsolete supplier articles of the catalogue ("Supporto"): for each supplier, in
// name order, whose last price list has a date, COMPATTA with that date and the supplier's
// Id_Cli, so only that supplier's older rows go. `progress` gets each supplier's name and
// number (1-based) and the number of suppliers. A failure propagates; the suppliers done stay
// done.
void CompattaSupporto(
    TDati &dati, const std::function<void(const QString &nominativo, int done, int total)> &progress = {});

// Empties the recycle bin of internal notices: COMPATTA on "System" with the date before which
// notices go.
void SvuotaCestino(TDati &dati, const QDateTime &limite);

} // namespace shell
