#pragma once

#include <QDateTime>
#include <QString>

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

// The warnings on leaving the start or the end field; empty when the start is not after the
// end. Both fields are compared whatever they hold; throws as DataDelCampo.
QString ControlloInizio(const QString &dal, const QString &al);
QString ControlloFine(const QString &dal, const QString &al);

// The same warnings, shown when the user leaves either field of a period while both hold dates
// and the start falls after the end; the focus goes back to the field left. They only warn: a
// text that is not a date yet is left to the check made when the period is used.
void AvvisiPeriodo(QLineEdit *dal, QLineEdit *al);

} // namespace printing
