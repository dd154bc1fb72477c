// The stored body forms and Bruno's form rows read text written by others (a database another tool
// wrote, an imported collection). Reading never crashes; whatever reads writes back to a text that
// reads as the same content.
#include "fuzz_support.h"

#include "domain/entities/body_content.h"
#include "imports/sources/bruno/bruno_form_fields.h"

#include <stdexcept>

using namespace vantiro;
using vantiro::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::asText(data, size);
    try {
        const std::vector<FormField> fields = BodyContent::readFields(text);
        require(BodyContent::readFields(BodyContent::writeFields(fields)) == fields,
                "form fields read back as written");
    } catch (const std::invalid_argument&) {
    }
    try {
        const GraphqlBody graphql = BodyContent::readGraphql(text);
        require(BodyContent::readGraphql(BodyContent::writeGraphql(graphql)) == graphql,
                "a GraphQL body reads back as written");
    } catch (const std::invalid_argument&) {
    }
    try {
        const BinaryBody binary = BodyContent::readBinary(text);
        require(BodyContent::readBinary(BodyContent::writeBinary(binary)) == binary,
                "a binary body reads back as written");
    } catch (const std::invalid_argument&) {
    }
    for (const FormField& row : BrunoFormFields::fromBlock(text)) {
        require(row.type == FormField::Type::text || row.value.find('|') == std::string::npos,
                "a file row names one path");
    }
    return 0;
}
