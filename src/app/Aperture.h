#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace app {

// Windows of a later layer that a form of an earlier one opens (a partner form opening its due
// dates, the agents form its commissions). The layer that owns the window sets the hook once,
// when it registers its forms; while a hook is empty its caller keeps the button disabled.
struct Aperture {
    // `fonte` is the partner's registry ("Clienti", "Fornitori"), `codice` its Cod_Cli.
    static inline std::function<void(QWidget *owner, const QString &fonte, int codice)> ScadenzeSoggetto;
    static inline std::function<void(QWidget *owner, const QString &fonte, int codice)> PartitarioSoggetto;
    static inline std::function<void(QWidget *owner, const QString &fonte, int codice)> DocumentiSoggetto;
    // The cart of the items the partner ordered ("&Impegnativi" of a customer, "&Ordini" of a
    // supplier), opened from the partner form rather than from a document.
    static inline std::function<void(QWidget *owner, const QString &fonte, int codice)> CarrelloSoggetto;
    // The supplier-catalogue import, modal and with nothing preset.
    static inline std::function<void(QWidget *owner)> ImportaCatalogo;
    // `agente` is the agent's Cod_Cli.
    static inline std::function<void(QWidget *owner, int agente)> ProvvigioniAgente;
};

} // namespace app
