#include "shift/ShiftLogoff.h"

#include "net/BaseStringList.h"
#include "net/HttpBaseConnection.h"
#include "net/UrlList.h"
#include "platform/Dialogs.h"
#include "platform/Globals.h"
#include "settings/AppTextStrings.h"
#include "settings/RegistryTermApp.h"
#include "shift/Shift.h"
#include "shift/ShiftFeatures.h"

void AskAboutOpenShift(QWidget* owner) {
    if (!TermSettings().IsFeatureOffered(ShiftFeature::Shift))
        return;
    THttpBaseConnection& connection = Connection();
    // Without an answer there is nothing to ask about; the shift stays as the server has it.
    if (!connection.PostForm(UrlList().URL(QStringLiteral("SHIFTSTATE"))) ||
        connection.ReplyList().IntValue(QStringLiteral("SHIFTID")) <= 0)
        return;
    if (!Dialogs::Confirm(Texts().Text(553)))
        return;
    TF_Shift dialog(owner);
    Dialogs::RunModal(dialog);
}
