/*
 * Tests BaseModel's table-driven field filling and the reply models built on it. Item declares one
 * field of each kind through ModelFields, and SubItem extends that table with inherit so a
 * subclass keeps its parent's fields; each table is built once as a function-local static. Tests
 * feed parsed JSON through setValuesForKeysWithDictionary and the static parsers, covering type
 * coercion, wrong-typed values that leave defaults, list parsing of the data array, and how the
 * user, login and version models read the data object.
 */
#include "service/BaseModel.h"
#include "service/NewUserInfoModel.h"
#include "service/NewUserLoginModel.h"
#include "service/NewVersionInfoModel.h"
#include "service/QBModelUser.h"

#include "platform/base/Log.h"

#include <gtest/gtest.h>

namespace {

using base::Value;

class Item : public BaseModel {
public:
    std::string name;
    long long count = 0;
    int small = 0;
    double ratio = 0;
    bool on = false;
    Value tags, info;

protected:
    // A function-local static, so the member-pointer table is built once and the returned
    // reference stays valid for every instance.
    const ModelFields& modelFields() const override {
        static const ModelFields f = ModelFields()
                                         .text("name", &Item::name)
                                         .int64("count", &Item::count)
                                         .int32("small", &Item::small)
                                         .number("ratio", &Item::ratio)
                                         .flag("on", &Item::on)
                                         .array("tags", &Item::tags)
                                         .object("info", &Item::info);
        return f;
    }
};

class SubItem : public Item {
public:
    std::string extra;

protected:
    const ModelFields& modelFields() const override {
        // Item's entries are copied first and extra is added after; the qualified call reaches
        // Item's table rather than this override.
        static const ModelFields f = ModelFields().inherit(Item::modelFields()).text("extra", &SubItem::extra);
        return f;
    }
};

TEST(BaseModel, ListParserKeepsObjectsInOrderAndSkipsOtherItems) {
    // Only object items become models, in their original order; null, text, array and number items
    // are skipped.
    Value reply = Value::parse(R"({"status":1,"data":[{"name":"a"},null,"text",{"name":"b"},[1],7]})");
    auto list = BaseModel::parsingJSonWithData<Item>(reply);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->name, "a");
    EXPECT_EQ(list[1]->name, "b");
}

TEST(BaseModel, ListParserYieldsNothingForOtherShapes) {
    // None of these has a non-empty array of objects under data, so each yields an empty list.
    const char* replies[] = {R"({"data":[]})", R"({"data":{"name":"a"}})", R"({"status":1})", R"({"data":5})",
                             R"([{"name":"a"}])", R"("data")", "null"};
    for (const char* r : replies) EXPECT_TRUE(BaseModel::parsingJSonWithData<Item>(Value::parse(r)).empty()) << r;
    // When data is text, the parser logs it with a "BaseModel:" prefix and still returns nothing.
    base::LogCapture log;
    EXPECT_TRUE(BaseModel::parsingJSonWithData<Item>(Value::parse(R"({"data":"没有数据"})")).empty());
    EXPECT_TRUE(log.contains("BaseModel:没有数据"));
}

TEST(BaseModel, FillsDeclaredFieldsAndIgnoresOthers) {
    SubItem m;
    // Text "15" becomes 15, 7.9 is cut to 7, 1 becomes true, null inside tags is kept, the unknown
    // key is ignored, and extra comes from SubItem's own entry.
    m.setValuesForKeysWithDictionary(Value::parse(
        R"({"name":"n","unknown":{"x":1},"count":"15","small":7.9,"ratio":"2.5","on":1,"tags":[1,null],
            "info":{"k":"v"},"extra":"e"})"));
    EXPECT_EQ(m.name, "n");
    EXPECT_EQ(m.count, 15);
    EXPECT_EQ(m.small, 7);
    EXPECT_DOUBLE_EQ(m.ratio, 2.5);
    EXPECT_TRUE(m.on);
    EXPECT_EQ(m.tags, Value::parse("[1,null]"));
    EXPECT_EQ(m.info, Value::parse(R"({"k":"v"})"));
    EXPECT_EQ(m.extra, "e");
}

TEST(BaseModel, ValuesOfTheWrongTypeLeaveFieldsEmpty) {
    struct Case {
        const char* json;
    };
    // Objects and arrays given to scalar fields, scalars given to array or object fields, and
    // nulls all leave the defaults; text like "[1]" is not parsed into an array.
    const char* cases[] = {
        R"({"name":{"a":1},"count":[1],"small":{"x":1},"ratio":[2],"on":{"x":true},"tags":{"a":1},"info":[1]})",
        R"({"name":null,"count":null,"small":null,"ratio":null,"on":null,"tags":null,"info":null})",
        R"({"name":[],"count":{},"tags":"[1]","info":"{}"})",
    };
    for (const char* json : cases) {
        Item m;
        m.setValuesForKeysWithDictionary(Value::parse(json));
        EXPECT_EQ(m.name, "") << json;
        EXPECT_EQ(m.count, 0) << json;
        EXPECT_EQ(m.small, 0) << json;
        EXPECT_EQ(m.ratio, 0) << json;
        EXPECT_FALSE(m.on) << json;
        EXPECT_TRUE(m.tags.is_null()) << json;
        EXPECT_TRUE(m.info.is_null()) << json;
    }
}

TEST(BaseModel, NumbersBecomeTextAndTextsBecomeNumbers) {
    Item m;
    // Leading digits of "-42abc" are taken and the rest dropped, giving -42.
    m.setValuesForKeysWithDictionary(Value::parse(R"({"name":1234,"count":"-42abc"})"));
    EXPECT_EQ(m.name, "1234");
    EXPECT_EQ(m.count, -42);
    // A second fill overwrites earlier values: 2.5 becomes the text "2.5", 9.99 truncates to 9,
    // and "x" gives 0.
    m.setValuesForKeysWithDictionary(Value::parse(R"({"name":2.5,"count":9.99,"small":"x"})"));
    EXPECT_EQ(m.name, "2.5");
    EXPECT_EQ(m.count, 9);
    EXPECT_EQ(m.small, 0);
}

TEST(QBModelUser, TakesTheRoomIdFromId) {
    // The numeric id 1234 becomes cid "1234" and wins over the cid "999"; 12.5 is stored as the
    // text "12.5".
    auto u = QBModelUser::parseJsonWithDictionary(
        Value::parse(R"({"status":1,"data":{"uid":"7","id":1234,"cid":"999","ye":"15","poor":15,
                         "live_type":[{"id":"1"}],"money_one_get":12.5,"username":"名字"}})"));
    EXPECT_EQ(u->uid, "7");
    EXPECT_EQ(u->cid, "1234");
    EXPECT_EQ(u->ye, 15);
    EXPECT_EQ(u->poor, 15);
    EXPECT_EQ(u->money_one_get, "12.5");
    EXPECT_EQ(u->username, "名字");
    EXPECT_EQ(u->live_type.size(), 1u);
}

TEST(QBModelUser, KeepsACidWithoutId) {
    auto u = QBModelUser::parseJsonWithDictionary(Value::parse(R"({"data":{"cid":"55"}})"));
    EXPECT_EQ(u->cid, "55");
    // An id of the wrong type leaves no room id rather than a stale one.
    u = QBModelUser::parseJsonWithDictionary(Value::parse(R"({"data":{"cid":"55","id":{"x":1}}})"));
    EXPECT_EQ(u->cid, "");
}

TEST(QBModelUser, RepliesWithoutADataObjectGiveAnEmptyRecord) {
    // Each reply lacks an object under data, yet a non-null record with all defaults comes back.
    const char* replies[] = {R"({"status":1})", R"({"data":[{"uid":"1"}]})", R"({"data":"x"})", "[]", "5", "null"};
    for (const char* r : replies) {
        auto u = QBModelUser::parseJsonWithDictionary(Value::parse(r));
        ASSERT_TRUE(u) << r;
        EXPECT_EQ(u->uid, "") << r;
        EXPECT_EQ(u->cid, "") << r;
        EXPECT_EQ(u->ye, 0) << r;
        EXPECT_EQ(u->poor, 0) << r;
    }
}

TEST(NewUserModels, FillFromDataOrReturnTheReply) {
    auto m = NewUserInfoModel::parsingJSonWithData(
        Value::parse(R"({"data":{"uid":"3","dy":"12","gk":4,"live_type":{"a":1},"id":8}})"));
    EXPECT_EQ(m->uid, "3");
    EXPECT_EQ(m->dy, 12);
    EXPECT_EQ(m->gk, 4);
    EXPECT_EQ(m->id, "8");
    EXPECT_TRUE(m->live_type.is_object());
    EXPECT_EQ(NewUserInfoModel::parsingJSonWithData(Value::parse("{}"))->uid, "");
    Value reply = Value::parse(R"({"status":1})");
    // The login model hands the reply back unchanged.
    EXPECT_EQ(NewUserLoginModel::parseJsonWithData(reply), reply);
}

TEST(ModelTest, VersionInfoFillsFromDataWithA64BitSize) {
    struct Case {
        const char* reply;
        long long compuls;
        const char* version;
    } cases[] = {
        {R"({"data":{"version":"1.5.0","url":"http://u","desc":"notes","Compuls":5000000000}})", 5000000000LL, "1.5.0"},
        {R"({"data":{"version":1.5,"Compuls":"6000000000","other":1}})", 6000000000LL, "1.5"},
        {R"({"data":{"version":"2","Complus":"25.4"}})", 0, "2"},  // the reply's size key is another field
        {R"({"data":"text"})", 0, ""},
        {R"({"status":1})", 0, ""},
    };
    // 5000000000 does not fit in 32 bits, so Compuls must be 64-bit; text "6000000000" is accepted
    // too, the number 1.5 becomes "1.5", and the differently spelled key Complus leaves 0.
    for (const auto& c : cases) {
        auto m = NewVersionInfoModel::parseJsonWithDictionary(Value::parse(c.reply));
        ASSERT_TRUE(m) << c.reply;
        EXPECT_EQ(m->Compuls, c.compuls) << c.reply;
        EXPECT_EQ(m->version, c.version) << c.reply;
    }
    auto full = NewVersionInfoModel::parseJsonWithDictionary(Value::parse(cases[0].reply));
    EXPECT_EQ(full->url, "http://u");
    EXPECT_EQ(full->desc, "notes");
}

// A model whose own fill adds a rule of its kind, filled through the base type as the chat connection does.
class KindedItem : public Item {
public:
    int kind = 0;
    // Virtual, so a fill started through a BaseModel reference still reaches this rule.
    void setValuesForKeysWithDictionary(const Value& object) override {
        Item::setValuesForKeysWithDictionary(object);
        if (object.is_object()) kind = 1;
        if (name.empty()) name = "default";
    }
};

TEST(ModelTest, AFillOverriddenByASubclassRunsThroughTheBaseType) {
    KindedItem item;
    BaseModel& base = item;
    // Only count is given, so name stays empty after the base fill and the override sets it to
    // "default".
    base.setValuesForKeysWithDictionary(Value{{"count", 3}});
    EXPECT_EQ(item.kind, 1);
    EXPECT_EQ(item.name, "default");
    EXPECT_EQ(item.count, 3);
}

} // namespace
