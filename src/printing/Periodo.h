#pragma once

#include <QDateTime>
#include <QString>

class QAbstractButton;
class QLineEdit;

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

// The check of a period's two fields, made when the user confirms it and never when a field is
// left, so that the user can always go from one date to the other, or cancel, with a date still
// half typed. A field that holds no date shows "'<text>' non è una data valida", a start after
// the end "Data maggiore di fine periodo."; the focus goes to the field at fault and false is
// returned.
bool ControllaPeriodo(QLineEdit *dal, QLineEdit *al);
// The same for a single date field.
bool ControllaData(QLineEdit *data);
// Puts the focus on a date field with its date selected, so that what the user types replaces
// it: a masked date field given the focus by the program keeps its cursor after the last digit,
// where no key is taken.
void EntraInData(QLineEdit *data);
// EntraInData for the date a choice enables ("Solo periodo"). A radio button chosen with the arrow
// keys takes the focus back once its reaction is over: the date gets it after that, unless the
// user went elsewhere meanwhile or the choice was undone.
void EntraInDataScelta(QAbstractButton *scelta, QLineEdit *data);

} // namespace printing
