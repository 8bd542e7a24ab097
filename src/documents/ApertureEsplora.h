#pragma once

namespace documents {

// Sets the catalogue explorer's hooks of this folder (profitability, new document).
void RegistraApertureEsplora();

} // namespace documents
