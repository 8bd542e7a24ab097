#pragma once

// An integer column of the workstation profile (PREFERITI): 0 when the profile is not open or
// has no such column.
namespace masterdata {

int ProfiloIntero(const char *column);

} // namespace masterdata
