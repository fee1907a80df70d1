/*
 * Holds owned offer-type check boxes in insertion order, looked up by index or by code.
 */
#include "coupon/CBOfferTypesContainer.h"

TCBOfferType::TCBOfferType(QWidget* parent, const QString& code, const QString& description)
    : QCheckBox(parent), Code(code), Description(description) {
    // Code "0" shows only the description; any other code shows as "code - description".
    setText(code == QLatin1String("0") ? description : code + QStringLiteral(" - ") + description);
}

TCBOfferType* TCBOfferTypesContainer::Add(QWidget* parent, const QString& code, const QString& description,
                                          bool checked) {
    FItems.push_back(std::make_unique<TCBOfferType>(parent, code, description));
    FItems.back()->setChecked(checked);
    return FItems.back().get();
}

QString TCBOfferTypesContainer::Code(int index) const {
    // An index out of range yields an empty string, as Description does.
    return index >= 0 && index < Count() ? Item(index)->Code : QString();
}

QString TCBOfferTypesContainer::Description(int index) const {
    return index >= 0 && index < Count() ? Item(index)->Description : QString();
}

// When codes repeat, the first box added wins; returns nullptr when no box has the code.
TCBOfferType* TCBOfferTypesContainer::Find(const QString& code) const {
    for (const auto& box : FItems)
        if (box->Code == code)
            return box.get();
    return nullptr;
}
