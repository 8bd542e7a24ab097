#pragma once

// The orders: order states, purchase guide, cart, deferred invoicing and supplier orders.
namespace orders {

// Sets this folder's hooks and registers its forms; called once, from main.cpp.
void RegisterOrdersForms();
// Registers this folder's reports with the report registry; called once, from main.cpp.
void RegisterOrdersReports();

} // namespace orders
