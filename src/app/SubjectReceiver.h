#pragma once

#include <QString>

namespace app {

// A form that opens a partner form (customer, supplier) and takes back the subject it shows
// when the user leaves it with "&Esci": the document form sets its header's subject, the
// order-request form its subject look-up. The partner form hands the subject to its owner
// when the owner implements this.
class SubjectReceiver {
public:
    virtual ~SubjectReceiver() = default;
    // `archivio` is the partner form's registry ("Clienti", "Fornitori"); `codCli` its Cod_Cli.
    virtual void RiceviSoggetto(const QString &archivio, int codCli) = 0;
};

} // namespace app
