#pragma once

#include <functional>

class QWidget;

namespace app {

// Windows of the service, job-site and staff folder that earlier folders open. The service folder
// sets them in its Register...Forms(); while one is empty its caller keeps the command disabled.
struct Assistenza {
    // The service card whose key is `scheda` (TFSchede.Serieprima, the RiferimentoFattura of its
    // documents), modeless.
    static inline std::function<void(QWidget *owner, int scheda)> ApriScheda;
    // The job-site daily report `serieprima`, modeless.
    static inline std::function<void(QWidget *owner, int serieprima)> ApriCantiere;
    // "&Nuovo" of the name search over staff: the staff form, modeless, on a new member. Leaving it
    // with "&Esci" calls `scelto` with the member's Cod_Cli; `scelto` does nothing once the name
    // search has closed.
    static inline std::function<void(QWidget *owner, std::function<void(int codCli)> scelto)> NuovoPersonale;
};

} // namespace app
