#pragma once

// The the shop network: update packets, group files and remote transfer.
namespace exchange {

// Sets this folder's hooks and registers its forms; called once, from main.cpp.
void RegisterExchangeForms();
// Registers this folder's reports with the report registry; called once, from main.cpp.
void RegisterExchangeReports();

} // namespace exchange
