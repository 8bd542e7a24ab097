#pragma once

namespace service {
// Registers the staff module's lists: 35 (rates), 36 (the name search's workers), 40 (workers),
// 41 (jobs).
void RegisterStaffListReports();
} // namespace service
