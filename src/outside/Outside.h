#pragma once

// The outside exchanges: supplier catalogues, e-mail outbox, web shop and document files.
namespace outside {

// Sets this folder's hooks and registers its forms; called once, from main.cpp.
void RegisterOutsideForms();
// Registers this folder's reports with the report registry; called once, from main.cpp.
void RegisterOutsideReports();

} // namespace outside
