#pragma once

#include <QDateTime>
#include <QString>

class QAbstractButton;
class QLineEdit;
class QWidget;

// The period of the report-parameter dialog and the checks of its two date fields.
namespace printing {

// "Tutti i movimenti": from 01/01/1900 to an open end, 31/12/9999.
QDate InizioTuttiMovimenti();
QDate FineTuttiMovimenti();

// A date field's text (day/month/year); throws db::Error "'<text>' non è una data valida" for
// a text that is not a date, an empty one included.
QDate DataDelCampo(const QString &text);

struct Periodo {
    QDateTime inizio, fine;
};
// The period of a confirmed dialog: the two fields when "Solo periodo" is on and shown, else
// every movement. Throws as DataDelCampo.
Periodo CalcolaPeriodo(bool soloPeriodo, const QString &dal, const QString &al);

// A date field as every window has it: day, month and the year's four digits in a mask.
QLineEdit *CampoData(QWidget *parent);
// A date field's text as a printout shows it: nothing for a field left empty, whose text is just
// the mask's separators ("//").
QString DataStampata(const QLineEdit &campo);

// The check of a period's two fields when the user confirms it. A field that holds no date shows
// "'<text>' non è una data valida", a start after the end "Data maggiore di fine periodo."; the
// focus goes to the field at fault and false is returned.
bool ControllaPeriodo(QLineEdit *dal, QLineEdit *al);
// The same for a single date field.
bool ControllaData(QLineEdit *data);
// The order of a period's two whole dates (day, month and the year's four digits) when the user
// leaves one of them: leaving the start after the end gives "Data maggiore di fine periodo.",
// leaving the end before the start "Data minore di inizio periodo."; else an empty text.
QString OrdineInUscita(bool dallInizio, const QString &dal, const QString &al);
// Refuses, on leaving `dal` or `al` by Tab or by a click on another field, a whole date out of
// order with the other (OrdineInUscita): the warning, then the focus back in the field left with
// its date selected. The check is made only while both fields are shown and enabled, so that the
// user can correct either, and only for whole dates: a date still half typed, a click on a button
// ("&Annulla" cancels; "&Conferma" makes its own check), Esc and the close box pass without a
// message, so that the user is never held in a field. The check is a child of `dal` named
// kControlloPeriodo, by which a sweep finds the windows that have it.
inline constexpr const char *kControlloPeriodo = "ControlloPeriodo";
void ControllaOrdineInUscita(QLineEdit *dal, QLineEdit *al);
// Puts the focus on a date field with its date selected, so that what the user types replaces
// it: a masked date field given the focus by the program keeps its cursor after the last digit,
// where no key is taken.
void EntraInData(QLineEdit *data);
// EntraInData for the date a choice enables ("Solo periodo"). A radio button chosen with the arrow
// keys takes the focus back once its reaction is over: the date gets it after that, unless the
// user went elsewhere meanwhile or the choice was undone.
void EntraInDataScelta(QAbstractButton *scelta, QLineEdit *data);

} // namespace printing
