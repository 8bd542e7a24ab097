#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class TDati;

// The card search without widgets: the statement of the filters (typed text always bound) and
// the rows it reads.
namespace service {

struct FiltriSchede {
    QString numero, anno, tecnico, rmaNr;
    int codiceCliente = 0;
    QString assistenza, tipoInt, statoLav;
    QString modello, matricola; // prefixes; "%" or "_" typed make them patterns
    QString telefono;           // contained in the phone or the mobile number
    bool periodo = false;
    QDate dal, al;
    int dataRiferimento = 0; // 0 entry, 1 intervention, 2 exit: the period and the order
    bool fuoriSede = false;
    enum class Referto { Tutte, DaRefertare, Refertate } referto = Referto::Tutte;
};

struct ComandoSchede {
    QString sql;
    QVariantList valori;
};

ComandoSchede ComponiSchede(const FiltriSchede &filtri);

// The rows of the search, by upper-case column name, in the statement's order.
QList<QVariantMap> CercaSchede(TDati &dati, const FiltriSchede &filtri);

} // namespace service
