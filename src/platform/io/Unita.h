#pragma once

#include <QString>

namespace io {

// The drive map. Outside programs and their files are named in the settings and in the formats
// they use by Windows paths ("C:\FA1.DOC", "c:\brainpos"); on this workstation the drive C:
// stands for one folder, set in "drives.json" beside the aliases ({"C": "/srv/negozio/c"}), by
// default the folder "C" in the data folder. Other drives are not mapped.

// The folder that stands for C:.
QString CartellaUnitaC();
// Sets it for this workstation (an absolute path; empty goes back to the default).
void ImpostaCartellaUnitaC(const QString &cartella);

// The local path of `percorso`: "C:\..." or "C:/..." (any case) under the folder of C:, the
// backslashes turned into separators, each name matched in any case against what exists as
// Windows would; any other path unchanged. Throws db::Error with an Italian message naming
// the path for another drive letter, a network path ("\\server\..."), or a path that would
// leave the folder of C: through "..". The folder of C: is made when it is missing.
QString PercorsoLocale(const QString &percorso);

// Whether `percorso` starts with a drive letter ("X:").
bool HaUnita(const QString &percorso);

} // namespace io
