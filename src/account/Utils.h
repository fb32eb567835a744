#pragma once
// Text checks the account forms share. Stateless; every operation is a pure function of its arguments.
#include "platform/base/Value.h"

#include <string>

class Utils {
public:
    // YES when the whole text is a mobile number of one of the accepted shapes (ASCII digits only),
    // whatever area the form has chosen. Anything but a text fails.
    static bool checkTelNumber(const base::Value& text);
    // YES when every character is a decimal digit of any script; the empty text and a missing one
    // count as digits only (callers test for blank fields first).
    static bool isPureNumandCharacters(const base::Value& text);
    // Lower-case hex MD5 of the value's printed text; a missing value hashes "(null)".
    static std::string md5String(const base::Value& object);

    // The login and registration replies prove their `status` with `verity_token`: the MD5 of the
    // printed `status` followed by the signing key. Both keys must be present; the comparison is
    // exact, so a digest in upper case fails.
    static bool isVerityTokenValid(const base::Value& reply);
};
