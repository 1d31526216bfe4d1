#pragma once

#include "accountsdeskfixture.h"
#include "tools/surveymanager.h"

// The survey windows as the program runs them: the started tools manager of the accounts desk,
// whose survey engine the windows reach.
class SurveyDeskTest : public AccountsDeskTest
{
protected:
    CSurveyManager &Engine() { return Tools().GetSurveyManager(); }
    // A definition in the engine, as a dialog would add it; its ID.
    qint32 Add(const QString &name, const QString &message,
               const std::function<void(CCCSurveyInfo &)> &change = {})
    {
        CCCSurveyInfo survey;
        survey.CCSurveyName = name;
        survey.CCSurveyMsg = message;
        survey.SampleSize = 20;
        survey.TimeMode.fill(0);
        if (change)
            change(survey);
        EXPECT_EQ(Engine().AddSurvey(survey), 0);
        return survey.CCSurveyID;
    }
    std::vector<CCCSurveyInfo> Surveys()
    {
        std::vector<CCCSurveyInfo> surveys;
        Engine().GetSurveyList(surveys);
        return surveys;
    }
};
