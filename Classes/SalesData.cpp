/*
 * Reads and writes the two time stamps as JSON numbers. A stamp that is missing or unusable keeps
 * the value the record already had, so a fresh record stays at -1.
 */
#include "SalesData.h"

#include <cmath>

namespace {

// A time stamp is taken only as a whole number a signed 64-bit field holds exactly.
void ReadSalesTime(const rapidjson::Value& object, const char* name, int64_t& field) {
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd()) return;
    const rapidjson::Value& value = member->value;
    if (value.IsInt64()) {
        field = value.GetInt64();
        return;
    }
    if (!value.IsDouble()) return;
    const double number = value.GetDouble();
    // Above 2^53 a double no longer holds each whole number, so larger ones are refused;
    // 1700000000.0 is taken, 1.5 and NaN are not.
    constexpr double kLimit = 9007199254740992.0;
    if (std::trunc(number) != number || number < -kLimit || number > kLimit) return;
    field = static_cast<int64_t>(number);
}

}  // namespace

bool SalesData::ReadFromObject(const rapidjson::Value& object) {
    if (!object.IsObject()) return false;
    ReadSalesTime(object, "LastSalesSeenTime", _lastSalesSeenTime);
    ReadSalesTime(object, "LastSalesPurchaseTime", _lastSalesPurchaseTime);
    return true;
}

bool SalesData::WriteToJSON(rapidjson::Writer<rapidjson::StringBuffer>& writer) {
    // The caller opens and closes the JSON object around these keys.
    writer.Key("LastSalesSeenTime");
    writer.Int64(_lastSalesSeenTime);
    writer.Key("LastSalesPurchaseTime");
    writer.Int64(_lastSalesPurchaseTime);
    return true;
}
