#pragma once

#include <QString>

namespace zaruza {

// Where the donate button and the contact dialog lead. Both are fixed when the program is
// built (the ZARUZA_DONATION_URL and ZARUZA_CONTACT_ADDRESS cache variables); nothing read at
// run time can change them.
const QString& donation_url();
const QString& contact_address();
// The donation dialog's payment page: an https address ending in "/", to which the amount
// and "EUR" are appended (ZARUZA_PAYMENT_BASE_URL).
const QString& payment_base_url();

}  // namespace zaruza
