/*
 * Hands out three addresses fixed at build time; each definition below is a fallback that applies
 * only when the build has not defined that macro.
 */
#include "pages/support_addresses.h"

#ifndef ZARUZA_DONATION_URL
#define ZARUZA_DONATION_URL "https://example.org/donate"
#endif
#ifndef ZARUZA_CONTACT_ADDRESS
#define ZARUZA_CONTACT_ADDRESS "support@example.org"
#endif
#ifndef ZARUZA_PAYMENT_BASE_URL
#define ZARUZA_PAYMENT_BASE_URL "https://example.org/pay/"
#endif

namespace zaruza {

const QString& donation_url()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QString url = QStringLiteral(ZARUZA_DONATION_URL);
    return url;
}

const QString& contact_address()
{
    static const QString address = QStringLiteral(ZARUZA_CONTACT_ADDRESS);
    return address;
}

const QString& payment_base_url()
{
    static const QString url = QStringLiteral(ZARUZA_PAYMENT_BASE_URL);
    return url;
}

}  // namespace zaruza
