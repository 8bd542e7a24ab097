#pragma once

namespace documents {

// Enables the main window's "Registrazione Documenti" (a new document form per click, owned by
// the main window, modeless) and "Modelli Documenti".
void RegisterDocumentForms();

} // namespace documents
