#pragma once

#include <string>

namespace ws {

// A realistic answer of the invoicing service: the account's invoices of the
// year with customers, lines, amounts, dates and accented names.
std::string demoInvoiceReply();

}  // namespace ws
