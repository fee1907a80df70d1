/*
 * Answers the STRDATA script with every display text of one region, as a VERSION plus one
 * TEXTSTRING(n) field per text number, all taken from the server's shared text table.
 */
#include "params/TextRoutes.h"

#include "params/TextTable.h"

namespace kalvo_server {

void TTextRoutes::Register(TRouter& router) {
    // A plain query the terminal also sends before any logon, so it needs no session.
    router.Script("strdata", [](TRequestContext& context, TReply& reply) {
        const TFormData& form = context.Form();
        // A missing or non-numeric type also fails this test, because an empty optional never
        // equals 1.
        if (form.Int("type") != 1) {
            reply.Refuse(ErrCode::UnknownTextType, "Unknown text type; only type=1 exists.");
            return;
        }
        int region = TTextTable::EnglishRegion;
        if (form.Has("regionid")) {
            const auto asked = form.Int("regionid");
            // A region id that is in range but has no table still passes, and that region gets the
            // English texts.
            if (!asked || *asked < 0 || *asked > 1000000) {
                reply.Refuse(ErrCode::UnknownRegion, "regionid must be a region number.");
                return;
            }
            region = static_cast<int>(*asked);
        }
        const TTextTable& texts = context.Server().Texts;
        reply.Set("VERSION", texts.Version(region));
        for (const auto& [number, text] : texts.Texts(region))
            reply.Set("TEXTSTRING(" + std::to_string(number) + ")", text);
    });
}

} // namespace kalvo_server
