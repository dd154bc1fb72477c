#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace vantiro::test_support {

/// A throw-away certificate authority made with the `openssl` command in a temporary folder: a server certificate
/// for 127.0.0.1 and localhost, and a client certificate as PEM (key encrypted with `kPassphrase`) and as PKCS#12
/// (same passphrase). `create` returns nothing, with the reason, when the command is missing or fails; suites skip.
struct TestPki {
    static constexpr const char* kPassphrase = "s3cret-pass";

    std::filesystem::path dir;
    std::filesystem::path caCert;        // ca.pem
    std::filesystem::path caFolder;      // a folder holding only a copy of ca.pem
    std::filesystem::path serverCert;
    std::filesystem::path serverKey;
    std::filesystem::path clientCert;    // client.pem
    std::filesystem::path clientKey;     // client.key, encrypted
    std::filesystem::path clientPkcs12;  // client.p12

    static std::optional<TestPki> create(std::string& whyNot) {
        namespace fs = std::filesystem;
        if (std::system("openssl version > /dev/null 2>&1") != 0) {
            whyNot = "the openssl command is not installed";
            return std::nullopt;
        }
        TestPki pki;
        std::string pattern = (fs::temp_directory_path() / "vantiro-pki-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            whyNot = "no temporary folder";
            return std::nullopt;
        }
        pki.dir = pattern;
        const std::string d = pki.dir.string();
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1";
        const std::string pass = TestPki::kPassphrase;
        const std::string script =
            "cd '" + d + "' && mkdir cas && "
            "openssl req -x509" + ec + " -nodes -keyout ca.key -out ca.pem -days 2 -subj '/CN=Vantiro Test CA' && "
            "cp ca.pem cas/test-ca.pem && "
            "openssl req" + ec + " -nodes -keyout server.key -out server.csr -subj '/CN=localhost' && "
            "printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\n' > server.ext && "
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
            "-extfile server.ext && "
            "openssl req" + ec + " -keyout client.key -passout pass:" + pass + " -out client.csr -subj '/CN=client' && "
            "printf 'extendedKeyUsage=clientAuth\\n' > client.ext && "
            "openssl x509 -req -in client.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out client.pem -days 2 "
            "-extfile client.ext && "
            "openssl pkcs12 -export -in client.pem -inkey client.key -passin pass:" + pass +
            " -out client.p12 -passout pass:" + pass + " > /dev/null 2>&1";
        if (std::system(("(" + script + ") > '" + d + "/openssl.log' 2>&1").c_str()) != 0) {
            whyNot = "openssl could not create the test certificates (see " + d + "/openssl.log)";
            return std::nullopt;
        }
        pki.caCert = pki.dir / "ca.pem";
        pki.caFolder = pki.dir / "cas";
        pki.serverCert = pki.dir / "server.pem";
        pki.serverKey = pki.dir / "server.key";
        pki.clientCert = pki.dir / "client.pem";
        pki.clientKey = pki.dir / "client.key";
        pki.clientPkcs12 = pki.dir / "client.p12";
        return pki;
    }

    void remove() const {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

} // namespace vantiro::test_support
