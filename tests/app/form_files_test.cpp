// Every form of the program read from its resource and written again: the same
// objects in the same order, each control at the tab order its file gives.
#include "tests/app/app_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/rtl/component.h"
#include "framework/rtl/form_resources.h"
#include "framework/rtl/form_text.h"
#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"

namespace {

struct FormResource {
    String name;
    std::string text;
};

// The program's RCDATA resources that hold form text.
std::vector<FormResource> FormResources() {
    std::vector<FormResource> found;
    EnumResourceNamesW(
        nullptr, RT_RCDATA,
        [](HMODULE module, LPCWSTR, LPWSTR name, LONG_PTR list) -> BOOL {
            if (IS_INTRESOURCE(name)) return TRUE;
            HRSRC info = FindResourceW(module, name, RT_RCDATA);
            HGLOBAL data = info ? LoadResource(module, info) : nullptr;
            const char* bytes = data ? static_cast<const char*>(LockResource(data)) : nullptr;
            if (!bytes) return TRUE;
            std::string text(bytes, SizeofResource(module, info));
            if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
            if (text.rfind("object ", 0) == 0)
                reinterpret_cast<std::vector<FormResource>*>(list)->push_back({name, text});
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&found));
    return found;
}

// A form text: its objects as "path: class" in order, and each property's value
// text (lists and collections with their lines) by "path.name".
struct FormContent {
    std::vector<std::string> objects;
    std::map<std::string, std::string> values;
};

FormContent Parse(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(line);
    }
    const auto indentOf = [](const std::string& line) { return line.find_first_not_of(' '); };
    FormContent content;
    std::vector<std::string> path;
    const auto joined = [&] {
        std::string result;
        for (const std::string& name : path) result += (result.empty() ? "" : ".") + name;
        return result;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t indent = indentOf(lines[i]);
        const std::string body = lines[i].substr(indent);
        if (body.rfind("object ", 0) == 0 || body.rfind("inherited ", 0) == 0 || body.rfind("inline ", 0) == 0) {
            const size_t colon = body.find(':');
            const size_t space = body.find(' ');
            path.push_back(body.substr(space + 1, colon - space - 1));
            content.objects.push_back(joined() + body.substr(colon));
        } else if (body == "end") {
            if (!path.empty()) path.pop_back();
        } else {
            const size_t equals = body.find(" = ");
            std::string value = equals == std::string::npos ? std::string() : body.substr(equals + 3);
            // A value's further lines lie deeper than its first.
            while (i + 1 < lines.size() && indentOf(lines[i + 1]) > indent) value += "\n" + lines[++i].substr(indent);
            content.values[joined() + "." + body.substr(0, equals)] = value;
        }
    }
    return content;
}

// The forms' handlers that run while a form is read find the application's state.
class FormFilesTest : public AppFixture {
protected:
    void SetUp() override { StartUp(); }
};

TEST_F(FormFilesTest, EveryFormReadAndWrittenAgainKeepsItsObjectsAndTabOrders) {
    // MDI children are read inside a frame, as in the program.
    const std::unique_ptr<TForm> frame = MdiFrameUnlessMainForm();
    const std::vector<FormResource> forms = FormResources();
    ASSERT_GE(forms.size(), 16u) << "the program's form files";
    for (const FormResource& form : forms) {
        SCOPED_TRACE(ToUtf8(form.name));
        TClass cls = GetClass(form.name);
        ASSERT_NE(cls, nullptr);
        // Made without AfterConstruction: the file alone is read, and no OnCreate changes it.
        const auto make = cls->FindFactory<TComponent*>();
        ASSERT_NE(make, nullptr);
        std::unique_ptr<TComponent> root(dynamic_cast<TComponent*>(make(nullptr)));
        ASSERT_NE(root, nullptr);
        ASSERT_TRUE(ReadComponentResource(root.get(), form.name));
        const FormContent file = Parse(form.text);
        const FormContent written = Parse(ToUtf8(WriteComponentText(root.get())));
        EXPECT_EQ(written.objects, file.objects);
        for (const auto& [property, value] : file.values) {
            if (!property.ends_with(".TabOrder")) continue;
            const auto it = written.values.find(property);
            ASSERT_NE(it, written.values.end()) << property;
            EXPECT_EQ(it->second, value) << property;
        }
    }
}

}  // namespace
