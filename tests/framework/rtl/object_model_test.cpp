/*
 * Checks the run-time class system: class descriptors and the registry, creation through class
 * references, per-class operation objects, interface queries, events and Assign. The small classes
 * declared first carry the cases that need special shapes, and the QV_DEFINE_CLASS lines enter
 * what each class offers, such as a constructor signature or an operations object. The tests then
 * reach those entries through a class reference, a registered name or an object's own class. The
 * registry is shared by the whole program, so a test that takes a class out has to put it back.
 */
#include <gtest/gtest.h>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/properties.h"
#include "tests/framework/rtl/test_classes.h"

namespace {

// Class-level operations: one immutable painter object per class.
class TTestPainter : public TObject {
    QV_CLASS(TTestPainter, TObject)
public:
    virtual String ButtonText() const { return L"plain"; }
};
class TTestFlatPainter : public TTestPainter {
    QV_CLASS(TTestFlatPainter, TTestPainter)
public:
    String ButtonText() const override { return L"flat"; }
};
class TTestHotFlatPainter : public TTestFlatPainter {  // enters no operations of its own
    QV_CLASS(TTestHotFlatPainter, TTestFlatPainter)
};
using TTestPainterClass = TClassOf<TTestPainter>;

// Objects made through a class reference with constructor arguments.
class TTestViewInfo : public TObject {
    QV_CLASS(TTestViewInfo, TObject)
public:
    TTestViewInfo(TTestWidget* AOwner, int AScale) : owner(AOwner), scale(AScale) {}
    // Runs once the constructor is done. The flag starts as false, so a true value tells that
    // Create also made this call and did not stop at the constructor.
    void AfterConstruction() override { constructed = true; }
    virtual int Size() const { return scale; }
    TTestWidget* owner;
    int scale;
    bool constructed = false;
};
class TTestBigViewInfo : public TTestViewInfo {
    QV_CLASS(TTestBigViewInfo, TTestViewInfo)
public:
    using TTestViewInfo::TTestViewInfo;
    // Ten times the base result, so the size alone tells which class was made: a scale of 3 gives
    // 30 here and 3 in the base.
    int Size() const override { return scale * 10; }
};
using TTestViewInfoClass = TClassOf<TTestViewInfo, TTestWidget*, int>;

// An interface given out through a base and one given out by delegation.
class ITestCaptions {
public:
    virtual int CaptionCount() = 0;
    virtual ~ITestCaptions() = default;
};
class ITestOther {
public:
    virtual int Other() = 0;
    virtual ~ITestOther() = default;
};
class TTestDelegate : public ITestOther {
public:
    int Other() override { return 7; }
};
class TTestCaptions : public TInterfacedPersistent, public ITestCaptions {
    QV_CLASS(TTestCaptions, TInterfacedPersistent)
public:
    TTestCaptions() = default;
    int CaptionCount() override { return 3; }
    // Answers for the delegated interface itself and leaves other ids to the base class. The
    // result is an untyped pointer, so it has to be cast to ITestOther first; the address of the
    // whole object would be wrong once the caller reads it as that interface.
    void* QueryInterface(const std::type_info& iid) override {
        if (iid == typeid(ITestOther)) return static_cast<ITestOther*>(&delegate);
        return TInterfacedPersistent::QueryInterface(iid);
    }
    // Held by value, so a pointer given out for ITestOther is valid only as long as this object
    // lives.
    TTestDelegate delegate;
};

}  // namespace

// Singleton enters an operations object for the class. A class that leaves it out, like
// TTestHotFlatPainter below, is served by the nearest ancestor that has one.
QV_DEFINE_CLASS(TTestPainter) { c.Singleton(); }
QV_DEFINE_CLASS(TTestFlatPainter) { c.Singleton(); }
QV_DEFINE_CLASS(TTestHotFlatPainter) {}
// Enters the constructor signature that TTestViewInfoClass calls. TTestBigViewInfo enters none, so
// the test names it through Of<T>() instead.
QV_DEFINE_CLASS(TTestViewInfo) { c.Constructor<TTestWidget*, int>(); }
QV_DEFINE_CLASS(TTestBigViewInfo) {}
QV_DEFINE_CLASS(TTestCaptions) {}

namespace {

TEST(ObjectModelTest, ClassDescriptorsAndRegistry) {
    TTestWidget widget(nullptr);
    TObject* object = &widget;
    EXPECT_EQ(object->ClassName(), L"TTestWidget");
    EXPECT_EQ(object->ClassType(), TTestWidget::StaticClass());
    EXPECT_EQ(object->ClassParent(), TComponent::StaticClass());
    EXPECT_TRUE(object->InheritsFrom(TPersistent::StaticClass()));
    EXPECT_TRUE(object->InheritsFrom(TObject::StaticClass()));
    EXPECT_FALSE(object->InheritsFrom(TCollection::StaticClass()));

    // The lookup ignores case. For an unknown name GetClass returns nullptr, while FindClass
    // raises EClassNotFound with the name in its message.
    EXPECT_EQ(FindClass(L"ttestwidget"), TTestWidget::StaticClass());
    EXPECT_EQ(GetClass(L"TNoSuchClass"), nullptr);
    try {
        FindClass(L"TNoSuchClass");
        FAIL();
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), L"Class TNoSuchClass not found");
    }
    // Taken out and put back within the test, because other tests may look the class up by name
    // later in the same run.
    UnRegisterClass(TTestForm::StaticClass());
    EXPECT_EQ(GetClass(L"TTestForm"), nullptr);
    RegisterClass(TTestForm::StaticClass());
    EXPECT_EQ(GetClass(L"TTestForm"), TTestForm::StaticClass());
}

TEST(ObjectModelTest, ClassReferencesCreateTheReferencedClass) {
    // Found by name, components are made with their owner and run their own constructor.
    TComponent owner(nullptr);
    // The class behind the name is known only at run time, so the conversion to TComponentClass
    // has to check it then.
    TComponentClass componentClass = FindClass(L"TTestWidget");
    // The new component gets its owner here, and the test does not delete it itself.
    TComponent* made = componentClass.Create(&owner);
    EXPECT_EQ(made->ClassType(), TTestWidget::StaticClass());
    EXPECT_EQ(made->Owner(), &owner);
    EXPECT_EQ(static_cast<TTestWidget*>(made)->Width(), 75);

    // Another constructor shape, entered by the class or by Of<T>().
    TTestWidget widget(nullptr);
    // Of<T>() names the class at compile time, which lets it supply the constructor that the class
    // definition did not enter.
    TTestViewInfoClass infoClass = TTestViewInfoClass::Of<TTestBigViewInfo>();
    std::unique_ptr<TTestViewInfo> info(infoClass.Create(&widget, 3));
    EXPECT_EQ(info->ClassName(), L"TTestBigViewInfo");
    EXPECT_EQ(info->Size(), 30);
    EXPECT_EQ(info->owner, &widget);
    EXPECT_TRUE(info->constructed);
    TTestViewInfoClass viaName = FindClass(L"TTestViewInfo");
    EXPECT_EQ(std::unique_ptr<TTestViewInfo>(viaName.Create(&widget, 4))->Size(), 4);

    // A class that is not a descendant, a class without that constructor, nil.
    EXPECT_THROW((TTestViewInfoClass(TTestWidget::StaticClass())), EInvalidCast);
    // The class is accepted, as it does descend from TObject, and the error comes only from
    // Create, which finds no constructor taking an int. The extra parentheses keep the comma
    // between the template arguments from splitting the macro's arguments.
    EXPECT_THROW((TClassOf<TObject, int>(TTestWidget::StaticClass()).Create(1)), EInvalidOperation);
    EXPECT_THROW(TTestViewInfoClass().Create(&widget, 1), EInvalidOperation);

    // A reference to a descendant converts to one of its base.
    TClassOf<TTestFlatPainter> flat = TClassOf<TTestFlatPainter>::Of<TTestFlatPainter>();
    // Only the static type widens to the base. The reference still means TTestFlatPainter, as the
    // next check shows.
    TTestPainterClass painter = flat;
    EXPECT_EQ(painter, TTestFlatPainter::StaticClass());
}

TEST(ObjectModelTest, ClassOperationsComeFromTheNearestClassThatHasThem) {
    const struct {
        TClass cls;
        const wchar_t* text;
    } cases[] = {
        {TTestPainter::StaticClass(), L"plain"},
        {TTestFlatPainter::StaticClass(), L"flat"},
        {TTestHotFlatPainter::StaticClass(), L"flat"},
    };
    for (const auto& c : cases) {
        // All three classes are viewed through the base reference, so the text depends on the
        // operations object found and not on the type of the variable.
        TTestPainterClass painter = c.cls;
        ASSERT_NE(painter.ClassOps(), nullptr);
        EXPECT_EQ(painter.ClassOps()->ButtonText(), c.text) << painter.ClassName();
    }
    // Two references built separately must give the same address, which shows that the object
    // belongs to the class and is not made per reference.
    EXPECT_EQ(TTestPainterClass(TTestFlatPainter::StaticClass()).ClassOps(),
              TTestPainterClass(TTestFlatPainter::StaticClass()).ClassOps());
    // A class outside the painter hierarchy has no such operations, and the answer is nullptr, not
    // an exception.
    EXPECT_EQ(ClassOps<TTestPainter>(TTestWidget::StaticClass()), nullptr);
}

TEST(ObjectModelTest, InterfacesThroughBasesAndQueryInterface) {
    std::unique_ptr<TObject> object(new TTestCaptions);
    ITestCaptions* captions = nullptr;
    // Stops the test on failure, because the next line calls through the pointer that Supports
    // filled in.
    ASSERT_TRUE(Supports(object.get(), captions));
    EXPECT_EQ(captions->CaptionCount(), 3);
    ITestOther* other = Supports<ITestOther>(object.get());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->Other(), 7);
    // From one interface to another of the same object.
    EXPECT_EQ(Supports<ITestOther>(captions), other);
    TTestFont font;
    // An object without the interface and a null object both give nullptr, so a caller needs just
    // one test on the result.
    EXPECT_EQ(Supports<ITestCaptions>(static_cast<TObject*>(&font)), nullptr);
    EXPECT_EQ(Supports<ITestCaptions>(static_cast<TObject*>(nullptr)), nullptr);
}

TEST(ObjectModelTest, EventsAreComparableClosuresCalledOnlyWhenAssigned) {
    TTestForm form(nullptr);
    TTestForm other(nullptr);
    TNotifyEvent empty;
    EXPECT_FALSE(empty.Assigned());
    empty(&form);  // does nothing
    TValidateEvent validate;
    Integer value = 5;
    // With no handler assigned the call leaves its var parameter alone, so value stays 5.
    validate(&form, value);
    EXPECT_EQ(value, 5);

    TNotifyEvent click(&form, &TTestForm::ButtonClick);
    TNotifyEvent copy = click;
    EXPECT_TRUE(copy.Assigned());
    EXPECT_EQ(copy, click);
    // Equality covers the object as well as the method: the same method bound to another form is a
    // different event.
    EXPECT_NE(click, TNotifyEvent(&other, &TTestForm::ButtonClick));
    EXPECT_NE(click, empty);
    EXPECT_EQ(empty, TNotifyEvent(nullptr));
    // The handler runs on the form it was bound to, and the argument is merely the sender. So the
    // click is recorded in form, with other as its entry.
    copy(&other);
    ASSERT_EQ(form.clicks.size(), 1u);
    EXPECT_EQ(form.clicks[0], &other);

    // The handler gets the variable itself and not a copy: 5 goes in and 10 is seen by the caller.
    validate = TValidateEvent(&form, &TTestForm::CheckValue);
    validate(&form, value);  // var parameter
    EXPECT_EQ(value, 10);

    // Untyped values keep the signature; another signature is refused.
    TMethod m = click.Method();
    // The code pointer leads back to the published method name, which is how a handler can be
    // written out as text.
    EXPECT_EQ(form.MethodName(m.Code), L"ButtonClick");
    EXPECT_EQ(TNotifyEvent(m), click);
    EXPECT_THROW(TValidateEvent{m}, EInvalidCast);
}

TEST(ObjectModelTest, AssignBetweenUnrelatedClassesRaisesTheAssignError) {
    TTestFont font;
    TTestLookAndFeel lookAndFeel;
    // The message names the source class first and the destination second, and a null source
    // appears as nil.
    const struct {
        TPersistent* dest;
        TPersistent* source;
        const wchar_t* message;
    } cases[] = {
        {&font, &lookAndFeel, L"Cannot assign a TTestLookAndFeel to a TTestFont"},
        {&lookAndFeel, &font, L"Cannot assign a TTestFont to a TTestLookAndFeel"},
        {&font, nullptr, L"Cannot assign a nil to a TTestFont"},
    };
    for (const auto& c : cases) {
        try {
            // Assign has to raise here; coming back normally is the failure, reported with the
            // row's expected message.
            c.dest->Assign(c.source);
            ADD_FAILURE() << ToUtf8(c.message);
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // Two objects of the same class do copy, so the errors above come from the mismatch and not
    // from Assign as such.
    TTestFont other;
    other.SetSize(12);
    font.Assign(&other);
    EXPECT_EQ(font.Size(), 12);
}

}  // namespace
