#include "TestPrivateKeys.h"

namespace servers::testing {

const TestPrivateKeys& testPrivateKeys() {
    static const TestPrivateKeys keys{
        QStringLiteral("-----BEGIN OPENSSH PRIVATE KEY-----\n"
                       "b3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQAAAAAAAAABAAAAMwAAAAtzc2gtZW\n"
                       "QyNTUxOQAAACChNh6bHBNEdNbrv/Bax5YF9x/gI3Dr04bHU/Fwr3zG4wAAAIjEPqN9xD6j\n"
                       "fQAAAAtzc2gtZWQyNTUxOQAAACChNh6bHBNEdNbrv/Bax5YF9x/gI3Dr04bHU/Fwr3zG4w\n"
                       "AAAEDDl5OaLl24hhqmoYMHgz280TLOcuUSaEGzBWi6ql38paE2HpscE0R01uu/8FrHlgX3\n"
                       "H+AjcOvThsdT8XCvfMbjAAAAAAECAwQF\n"
                       "-----END OPENSSH PRIVATE KEY-----\n"),
        QStringLiteral("-----BEGIN EC PRIVATE KEY-----\n"
                       "MHcCAQEEIGg+Io71bbtxnJsdMTd/wzbUZoOIchxgB2C2D0au9LBXoAoGCCqGSM49\n"
                       "AwEHoUQDQgAETkkg6soVZyNv5l7mln8NkqqTK8Nr96CXgumq2AhGZuKGqwOILVhX\n"
                       "chyy8uVRNSKlco3cSnh7TwfVPrfLYCpIrw==\n"
                       "-----END EC PRIVATE KEY-----\n"),
        QStringLiteral("-----BEGIN PRIVATE KEY-----\n"
                       "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgYgAjBACDoligoUXC\n"
                       "GMS4NeVp49B1JUCNINcUkCCcG2mhRANCAASG4abzNk9voTaj9h63EOa/+ZmL4pgb\n"
                       "tX/ahNZxDPv6aZOICFBH5MK2XJHW8VEX/Ozrr8hfnq+htm9ChiwVgvSL\n"
                       "-----END PRIVATE KEY-----\n"),
        QStringLiteral("-----BEGIN EC PRIVATE KEY-----\n"
                       "Proc-Type: 4,ENCRYPTED\n"
                       "DEK-Info: AES-128-CBC,ABFFB219B911EBC4234722D9FC812EB3\n"
                       "\n"
                       "Vv1EjKAH96zRU6ewBO1tgP9e98au3oOEz62RlKKM8f21pu4CEvIzo2q9TXS0RiU8\n"
                       "iG8ZwzTsjxHxuFbkn1QROaHiikVuyxRtHdIs5eINA5BLRbgvspaBUR8Ikgb+ETbL\n"
                       "G1HM0uD+PmNmN48wFDbeTgH6G18FEDzaZmK3p/kAI+w=\n"
                       "-----END EC PRIVATE KEY-----\n"),
    };
    return keys;
}

} // namespace servers::testing
