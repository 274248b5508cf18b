#pragma once

// UI bookmarks: named snapshots of the values a dialog's controls show.
// A binder ties controls to value keys; value adapters turn a control's state
// into text and back; bookmarks are kept in named collections, and the
// collections in a store that a subclass reads from and writes to a file.
//
// Controls are QWidgets, not owned and not watched: a host must not use a
// binder after destroying a bound control. Everything here belongs to the
// user-interface thread.

#include "trvList.h"

#include <QHash>
#include <QString>

#include <memory>

class QWidget;

namespace trv {

// The type name a value adapter is registered under for the control's exact
// class: "TCheckBox", "TEdit", "TRadioButton", "TComboBox" and "TPageControl"
// for QCheckBox, QLineEdit, QRadioButton, QComboBox and QTabWidget; for any
// other class its C++ name without namespaces ("TFloatEdit"). A subclass has a
// name of its own, so it gets no adapter of its base class.
QString ControlTypeName(const QWidget* Control);

class IUIBookmarkValueAdapter
{
public:
    virtual ~IUIBookmarkValueAdapter() = default;
    virtual QString GetData(QWidget* Control) = 0;
    virtual void UpdateControl(QWidget* Control, const QString& Data) = 0;
    virtual QString GetControlTypeName() = 0;
};
using IUIBookmarkValueAdapterPtr = std::shared_ptr<IUIBookmarkValueAdapter>;

// The list classes below are reached through these shared pointers only.
class IUIBookmarkValueAdapters : public TInterfacedList<IUIBookmarkValueAdapterPtr>
{
public:
    // The first adapter for the control's type name (exact), or nullptr.
    virtual IUIBookmarkValueAdapterPtr GetAdapter(const QWidget* Control) const = 0;
    virtual IUIBookmarkValueAdapterPtr GetAdapter(const QString& TypeName) const = 0;
};
using IUIBookmarkValueAdaptersPtr = std::shared_ptr<IUIBookmarkValueAdapters>;

// Value key -> text; keys compare exactly.
using TUIBookmarkValues = QHash<QString, QString>;

class IUIBookmark
{
public:
    virtual ~IUIBookmark() = default;
    virtual QString GetName() const = 0;
    virtual void SetName(const QString& Value) = 0;
    // The bookmark's own dictionary (not a copy).
    virtual TUIBookmarkValues& GetValues() = 0;
    virtual void SetValue(const QString& Name, const QString& Value) = 0;
};
using IUIBookmarkPtr = std::shared_ptr<IUIBookmark>;

class IUIBookmarkBinding
{
public:
    virtual ~IUIBookmarkBinding() = default;
    virtual QString GetValueKey() const = 0;
    virtual void SetValueKey(const QString& Value) = 0;
    virtual QWidget* GetControl() const = 0;
    virtual void SetControl(QWidget* Value) = 0;
};
using IUIBookmarkBindingPtr = std::shared_ptr<IUIBookmarkBinding>;

class IUIBookmarkBinder
{
public:
    virtual ~IUIBookmarkBinder() = default;
    // Binds under the control's object name.
    virtual void Add(QWidget* Control) = 0;
    virtual void Add(QWidget* Control, const QString& ValueKey) = 0;
    // EArgumentOutOfRangeException "Item not found" when not bound.
    virtual IUIBookmarkBindingPtr GetBinding(const QWidget* Control) const = 0;
    virtual IUIBookmarkBindingPtr GetBinding(const QString& ValueKey) const = 0;
    virtual IUIBookmarkValueAdaptersPtr GetAdapters() const = 0;
    virtual void SetAdapters(const IUIBookmarkValueAdaptersPtr& Value) = 0;
    // Controls to bookmark: clears the bookmark's values first.
    virtual void UpdateBookmark(const IUIBookmarkPtr& Bookmark) = 0;
    // Bookmark to controls, in binding order; a value a control cannot take
    // is skipped.
    virtual void UpdateControls(const IUIBookmarkPtr& Bookmark) = 0;
};
using IUIBookmarkBinderPtr = std::shared_ptr<IUIBookmarkBinder>;

class IUIBookmarkCollection : public TInterfacedList<IUIBookmarkPtr>
{
public:
    virtual QString GetName() const = 0;
    virtual void SetName(const QString& Value) = 0;
};
using IUIBookmarkCollectionPtr = std::shared_ptr<IUIBookmarkCollection>;

class IUIBookmarkDb : public TInterfacedList<IUIBookmarkCollectionPtr>
{
public:
    virtual void Load(const QString& LoadPath) = 0;
    virtual void Save(const QString& SavePath) = 0;
    // Saves to the path of the last Load.
    virtual void Save() = 0;
    // The first collection of that exact name; a missing one is created and
    // appended.
    virtual IUIBookmarkCollectionPtr GetCollection(const QString& CollectionName) = 0;
};
using IUIBookmarkDbPtr = std::shared_ptr<IUIBookmarkDb>;

class TUIBookmark : public IUIBookmark
{
public:
    QString GetName() const override { return FName; }
    void SetName(const QString& Value) override { FName = Value; }
    TUIBookmarkValues& GetValues() override { return FValues; }
    void SetValue(const QString& Name, const QString& Value) override { FValues.insert(Name, Value); }

private:
    QString FName;
    TUIBookmarkValues FValues;
};

class TUIBookmarkBinding : public IUIBookmarkBinding
{
public:
    TUIBookmarkBinding(const QString& ValueKey, QWidget* Control) : FValueKey(ValueKey), FControl(Control) {}
    QString GetValueKey() const override { return FValueKey; }
    void SetValueKey(const QString& Value) override { FValueKey = Value; }
    QWidget* GetControl() const override { return FControl; }
    void SetControl(QWidget* Value) override { FControl = Value; }

private:
    QString FValueKey;
    QWidget* FControl; // not owned
};

class TUIBookmarkBinder : public IUIBookmarkBinder
{
public:
    void Add(QWidget* Control) override;
    void Add(QWidget* Control, const QString& ValueKey) override;
    IUIBookmarkBindingPtr GetBinding(const QWidget* Control) const override;
    IUIBookmarkBindingPtr GetBinding(const QString& ValueKey) const override;
    IUIBookmarkValueAdaptersPtr GetAdapters() const override { return FAdapters; }
    void SetAdapters(const IUIBookmarkValueAdaptersPtr& Value) override { FAdapters = Value; }
    void UpdateBookmark(const IUIBookmarkPtr& Bookmark) override;
    void UpdateControls(const IUIBookmarkPtr& Bookmark) override;

private:
    std::shared_ptr<IList<IUIBookmarkBindingPtr>> FBindings =
        TInterfacedList<IUIBookmarkBindingPtr>::Create();
    QHash<const QWidget*, IUIBookmarkBindingPtr> FControlDict;
    QHash<QString, IUIBookmarkBindingPtr> FValueKeyDict;
    IUIBookmarkValueAdaptersPtr FAdapters;
};

// Holds a check-box, an edit-box and a radio-button adapter, in this order;
// others are added with Add.
class TUIBookmarkValueAdapters : public IUIBookmarkValueAdapters
{
public:
    TUIBookmarkValueAdapters();
    static std::shared_ptr<TUIBookmarkValueAdapters> Create();

    IUIBookmarkValueAdapterPtr GetAdapter(const QWidget* Control) const override;
    IUIBookmarkValueAdapterPtr GetAdapter(const QString& TypeName) const override;
};

class TUIBookmarkCollection : public IUIBookmarkCollection
{
public:
    QString GetName() const override { return FName; }
    void SetName(const QString& Value) override { FName = Value; }

private:
    QString FName;
};

// A store without a file format: subclasses read in Load (after calling this
// one) and write in Save(SavePath).
class TBaseUIBookmarkDb : public IUIBookmarkDb
{
public:
    void Load(const QString& LoadPath) override;
    void Save(const QString& SavePath) override = 0;
    // EInvalidOperation "Default Save Method not available when no file has
    // been selected" before any Load.
    void Save() override;
    IUIBookmarkCollectionPtr GetCollection(const QString& CollectionName) override;

protected:
    virtual IUIBookmarkCollectionPtr CreateCollection(const QString& CollectionName);
    QString FLoadPath;
};

class TUIBookmarkFactory
{
public:
    TUIBookmarkFactory() = delete;
    static IUIBookmarkPtr GetObject();
};

class TUIBookmarkCollectionFactory
{
public:
    TUIBookmarkCollectionFactory() = delete;
    static IUIBookmarkCollectionPtr GetObject();
};

class TUIBookmarkBinderFactory
{
public:
    TUIBookmarkBinderFactory() = delete;
    static IUIBookmarkBinderPtr GetObject();
};

} // namespace trv
