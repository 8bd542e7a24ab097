#pragma once

// The warehouse: stock movements, batches, labels, inventories and stock reports.
namespace warehouse {

// Sets this folder's hooks and registers its forms; called once, from main.cpp.
void RegisterWarehouseForms();
// Registers this folder's reports with the report registry; called once, from main.cpp.
void RegisterWarehouseReports();

} // namespace warehouse
